#pragma once

namespace Quoriel::Application::Boot {

// Registers every type the game's files can name: the engine modules', the framework's, the
// game's and the publisher SDK's, and installs the hooks through which the entity base reaches the
// layers above it (Quoriel::InstallEntityHooks). Every program that loads the game's assets calls
// this one list; calling it again changes nothing.
void RegisterAllTypes();

}  // namespace Quoriel::Application::Boot
