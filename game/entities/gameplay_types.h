#pragma once

namespace Quoriel::Application::Entities {

// Registers the gameplay classes (elements, the character and its parts, the player and the
// control, the particle effects, the character settings) with the engine's type registry, and
// declares their phase lists and nested states.
void RegisterGameplayTypes();

}  // namespace Quoriel::Application::Entities
