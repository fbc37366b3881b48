#include "framework/device/device.h"

#include "engine/assets/asset.h"
#include "engine/assets/resources.h"
#include "engine/core/log.h"
#include "engine/input/input.h"
#include "frame/events.h"
#include "framework/managers/settings_manager.h"
#include "framework/managers/storage_manager.h"
#include "framework/yaml.h"

namespace Quoriel {

using Managers::StorageManager;

namespace {

FeatureState ReadState(std::string_view key, FeatureState fallback) {
    const int stored = StorageManager::GetInt(key, static_cast<int>(fallback));
    if (stored == static_cast<int>(FeatureState::Enabled)) {
        return FeatureState::Enabled;
    }
    if (stored == static_cast<int>(FeatureState::Disabled)) {
        return FeatureState::Disabled;
    }
    return fallback;
}

void WriteState(std::string_view key, FeatureState state) {
    StorageManager::SetInt(key, static_cast<int>(state));
    StorageManager::Save();
}

}  // namespace

// Vibration -------------------------------------------------------------------------------------

void Vibration::Initialize() {
    if (initialized_) {
        return;
    }
    initialized_ = true;
    Events::ApplicationLoaded += [] { LoadState(); };
}

void Vibration::LoadState() {
    state = ReadState(storageKey, Managers::SettingsManager::settings.vibration.isEnableByDefault
                                      ? FeatureState::Enabled
                                      : FeatureState::Disabled);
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

FeatureState Vibration::ChangeState(FeatureState value) {
    if (value != state) {
        ToggleState();
    }
    return state;
}

FeatureState Vibration::ToggleState() {
    if (state == FeatureState::Disabled) {
        state = FeatureState::Enabled;
        Events::VibrationEnabled.Call();
    } else {
        state = FeatureState::Disabled;
        Events::VibrationDisabled.Call();
    }
    SaveState();
    Events::VibrationStateChanged.Call();
    return state;
}

void Vibration::SaveState() {
    WriteState(storageKey, state);
}

// Gyroscope -------------------------------------------------------------------------------------

void Gyroscope::Initialize() {
    if (initialized_) {
        return;
    }
    initialized_ = true;
    if (isAvailable.Empty()) {
        isAvailable.Add([] { return engine::Input::GyroEnabled(); });
    }
    Events::ApplicationLoaded += [] { LoadState(); };
}

void Gyroscope::LoadState() {
    state = ReadState(storageKey, FeatureState::Enabled);
}

glm::vec3 Gyroscope::GetRotation() {
    return state == FeatureState::Enabled ? engine::Input::GyroRotationRate() : glm::vec3(0.0f);
}

bool Gyroscope::IsAvailable() {
    return isAvailable.Call().value_or(false);
}

FeatureState Gyroscope::ChangeState(FeatureState value) {
    if (value != state) {
        ToggleState();
    }
    return state;
}

FeatureState Gyroscope::ToggleState() {
    if (state == FeatureState::Disabled) {
        state = FeatureState::Enabled;
        Events::GyroscopeEnabled.Call();
    } else {
        state = FeatureState::Disabled;
        Events::GyroscopeDisabled.Call();
    }
    SaveState();
    Events::GyroscopeStateChanged.Call();
    return state;
}

void Gyroscope::SaveState() {
    WriteState(storageKey, state);
}

// Develop ---------------------------------------------------------------------------------------

void Develop::SetState(FeatureState value) {
    WriteState(storageKey, value);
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
    loaded_ = true;
    info_.reset();
    auto* text = engine::Resources::Load<engine::TextAsset>(dataFilePath);
    if (text == nullptr || text->Text().find_first_not_of(" \t\r\n") == std::string::npos) {
        return;
    }
    try {
        info_ = Yaml::Deserialize<Info>(text->Text(), dataFilePath);
    } catch (const Exception& e) {
        // A damaged file is reported and read as no information, as a missing one is.
        engine::Log::Error("The build information <b>{}</b> cannot be read: {}", dataFilePath,
                           e.what());
    }
}

const Build::Info& Build::GetInfo() {
    EnsureLoaded();
    if (!info_) {
        throw Exception(missingMessage);
    }
    return *info_;
}

}  // namespace Quoriel
