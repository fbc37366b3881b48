#pragma once

namespace Quoriel {

// Lets the entity base reach the frame: nodes subscribe through the state-subscription binder
// and buttons raise the frame's button events. Run once at start-up; running it again changes
// nothing.
void InstallFrameEntityHooks();

}  // namespace Quoriel
