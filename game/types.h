#pragma once

namespace Quoriel::Application {

// Registers the game's classes that are made by name with the engine's type registry, and the
// game's shader programs with the renderer.
void RegisterGameTypes();

}  // namespace Quoriel::Application
