#pragma once

namespace Quoriel {

// Registers the framework's classes that are made by name (settings assets, entities in
// templates) with the engine's type registry.
void RegisterFrameworkTypes();

}  // namespace Quoriel
