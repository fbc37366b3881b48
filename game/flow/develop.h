#pragma once

namespace Quoriel::Application {

// Whether developer mode is on. The device features keep that switch; this game never turns it
// on, so until they are part of the game it reads as off.
inline bool IsDevelopModeEnabled() {
    return false;
}

}  // namespace Quoriel::Application
