#pragma once

namespace Quoriel::Application {

// A level's colour scheme. Its fields arrive with the environment's colour settings; the events
// only pass it on.
struct Scheme {};

}  // namespace Quoriel::Application
