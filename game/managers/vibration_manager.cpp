/*
 * Answers the switching on of vibration with one heavy pulse, and its switching off with nothing.
 */
#include "game/managers/vibration_manager.h"

#include "appframe/events.h"
#include "framework/device/device.h"

namespace Quoriel::Application::Managers {

void VibrationManager::Initialize() {
    // Connecting twice would vibrate twice for one event.
    if (initialized_) {
        return;
    }
    initialized_ = true;
    connections_ += Quoriel::Events::VibrationEnabled.Connect(
        [] { Vibration::Vibrate(Vibration::Style::Heavy); });
    connections_ += Quoriel::Events::VibrationDisabled.Connect([] {});
}

}  // namespace Quoriel::Application::Managers
