#pragma once

#include <span>

#include "appframe/director.h"

namespace Quoriel::Application {

// The components the boot initialises, in their fixed order: the framework's first, then the
// game's, each group in declaration order. A new manager adds its entry at its place here.
std::span<const Directors::InitializationEntry> InitializationList();

}  // namespace Quoriel::Application
