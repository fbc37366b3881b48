#pragma once

namespace Quoriel {

// Lets the entity base reach the layers above it: the frame's hooks, the materials and meshes
// catalogues, and the pools nodes go back to. Run once at start-up (the boot does, and so do
// test fixtures that build entities); running it again changes nothing.
void InstallEntityHooks();

}  // namespace Quoriel
