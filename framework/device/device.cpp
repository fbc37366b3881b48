/*
 * Holds the switches for vibration, the gyroscope and developer mode, and the loading of build
 * information. Vibration and gyroscope load a stored state, then test it on each use; their device
 * access goes through slots or the engine's input. Developer mode writes its state but never reads
 * it back. Build information is loaded on first need and then kept.
 */
#include "framework/device/device.h"

#include "appframe/events.h"
#include "engine/assets/asset.h"
#include "engine/assets/resources.h"
#include "engine/core/log.h"
#include "engine/input/input.h"
#include "framework/managers/settings_manager.h"
#include "framework/yaml.h"

namespace Quoriel {

// Vibration -------------------------------------------------------------------------------------

void Vibration::Initialize() {
    InitializeOnce();
}

void Vibration::LoadState() {
    ReadState(EnabledIf(Managers::SettingsManager::settings.vibration.isEnableByDefault));
    // Follows the read so that a missing device wins over a stored Enabled. An availability slot
    // that yields no value also ends here as Disabled.
    if (!IsAvailable()) {
        state = FeatureState::Disabled;  // not stored
    }
}

void Vibration::Vibrate(Style style) {
    if (state == FeatureState::Enabled) {
        vibrate.Call(style);
    }
}

bool Vibration::IsAvailable() {
    return isAvailable.Call().value_or(false);
}

FeatureState Vibration::ToggleState() {
    return Toggle(Events::VibrationEnabled, Events::VibrationDisabled,
                  Events::VibrationStateChanged);
}

// Gyroscope -------------------------------------------------------------------------------------

void Gyroscope::Initialize() {
    if (InitializeOnce() && isAvailable.Empty()) {
        // Falls back to the engine's own answer only when no handler was registered before the
        // first initialization.
        isAvailable.Add([] { return engine::Input::GyroEnabled(); });
    }
}

void Gyroscope::LoadState() {
    ReadState(FeatureState::Enabled);
}

glm::vec3 Gyroscope::GetRotation() {
    return state == FeatureState::Enabled ? engine::Input::GyroRotationRate() : glm::vec3(0.0f);
}

bool Gyroscope::IsAvailable() {
    return isAvailable.Call().value_or(false);
}

FeatureState Gyroscope::ToggleState() {
    return Toggle(Events::GyroscopeEnabled, Events::GyroscopeDisabled,
                  Events::GyroscopeStateChanged);
}

// Develop ---------------------------------------------------------------------------------------

void Develop::SetState(FeatureState value) {
    WriteStoredState(storageKey, value);
}

void Develop::Enable() {
    SetState(FeatureState::Enabled);
    Events::DevelopEnabled.Call();
}

void Develop::Disable() {
    SetState(FeatureState::Disabled);
    Events::DevelopDisabled.Call();
}

FeatureState Develop::ChangeState(FeatureState value) {
    // A request for Disabled stores nothing and raises no event. The result is Disabled either
    // way, in line with GetState.
    if (value == FeatureState::Enabled) {
        Enable();
    }
    return FeatureState::Disabled;
}

FeatureState Develop::ToggleState() {
    Enable();
    return FeatureState::Disabled;
}

// Build -----------------------------------------------------------------------------------------

void Build::LoadData() {
    // Set before loading, so a missing or damaged resource is not tried again on each access.
    loaded_ = true;
    info_.reset();
    auto* text = engine::Resources::Load<engine::TextAsset>(dataFilePath);
    // Text made up only of spaces, tabs and line breaks counts as empty and never reaches the
    // parser.
    if (text == nullptr || text->Text().find_first_not_of(" \t\r\n") == std::string::npos) {
        return;
    }
    try {
        // If parsing throws, the assignment does not happen and the information stays empty from
        // the reset above.
        info_ = Yaml::Deserialize<Info>(text->Text(), dataFilePath);
    } catch (const Exception& e) {
        // A damaged file is reported and read as no information, as a missing one is.
        engine::Log::Error("The build information <b>{}</b> cannot be read: {}", dataFilePath,
                           e.what());
    }
}

// The reference points into the stored value, so a later LoadData, SetInfo or ResetForTests can
// invalidate it or change what it shows.
const Build::Info& Build::GetInfo() {
    EnsureLoaded();
    if (!info_) {
        throw Exception(missingMessage);
    }
    return *info_;
}

}  // namespace Quoriel
