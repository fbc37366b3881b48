#include "game/managers/vibration_manager.h"

#include "frame/events.h"
#include "framework/device/device.h"

namespace Quoriel::Application::Managers {

void VibrationManager::Initialize() {
    if (initialized_) {
        return;
    }
    initialized_ = true;
    Quoriel::Events::VibrationEnabled += [] { Vibration::Vibrate(Vibration::Style::Heavy); };
    Quoriel::Events::VibrationDisabled += [] {};
}

}  // namespace Quoriel::Application::Managers
