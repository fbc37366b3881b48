#pragma once

#include "framework/device/device.h"

namespace Quoriel::Application {

// Whether developer mode is on: the device features keep that switch (this game never turns it
// on).
inline bool IsDevelopModeEnabled() {
    return Develop::IsEnabled();
}

}  // namespace Quoriel::Application
