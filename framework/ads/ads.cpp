#include "framework/ads/ads.h"

#include "frame/events.h"
#include "framework/managers/storage_manager.h"

namespace Quoriel {

using Managers::StorageManager;

// Ad --------------------------------------------------------------------------------------------

void Ad::Initialize() {
    if (initialized_) {
        return;
    }
    initialized_ = true;
    Events::ApplicationLoaded += [] { LoadState(); };
}

void Ad::LoadState() {
    const int stored = StorageManager::GetInt(storageKey, static_cast<int>(FeatureState::Enabled));
    state = stored == static_cast<int>(FeatureState::Disabled) ? FeatureState::Disabled
                                                               : FeatureState::Enabled;
}

void Ad::Enable() {
    state = FeatureState::Enabled;
    SaveState();
    Events::AdEnabled.Call();
}

void Ad::Disable() {
    state = FeatureState::Disabled;
    SaveState();
    Events::AdDisabled.Call();
}

FeatureState Ad::ChangeState(FeatureState value) {
    if (value == state) {
        return state;
    }
    if (value == FeatureState::Disabled) {
        Disable();
    } else if (value == FeatureState::Enabled) {
        Enable();
    }
    return state;
}

FeatureState Ad::ToggleState() {
    if (state == FeatureState::Disabled) {
        Enable();
    } else {
        Disable();
    }
    return state;
}

void Ad::SaveState() {
    StorageManager::SetInt(storageKey, static_cast<int>(state));
    StorageManager::Save();
}

// Formats ---------------------------------------------------------------------------------------

void Banner::Initialize() {
    if (initialized_) {
        return;
    }
    initialized_ = true;
    Events::AdEnabled += [] { Show(); };
    Events::AdDisabled += [] { Hide(); };
}

void Banner::Show() {
    if (!Ad::IsOff()) {
        show.Call();
    }
}

void Banner::Hide() {
    hide.Call();
}

bool Interstitial::Show(std::string_view tag, Action action) {
    if (Ad::IsOff()) {
        return false;
    }
    if (show.Call(std::string(tag), action).value_or(false)) {
        return true;
    }
    if (action) {
        action();
    }
    return false;
}

void Interstitial::Fetch(std::string_view tag) {
    if (!Ad::IsOff()) {
        fetch.Call(std::string(tag));
    }
}

bool Interstitial::IsAvailable(std::string_view tag) {
    return isAvailable.Call(std::string(tag)).value_or(false);
}

void Incentivized::Show(std::string_view tag, Action action) {
    if (IsAvailable(tag)) {
        show.Call(std::string(tag), action);
    } else if (action) {
        action(false);
    }
}

void Incentivized::Fetch(std::string_view tag) {
    fetch.Call(std::string(tag));
}

bool Incentivized::IsAvailable(std::string_view tag) {
    return isAvailable.Call(std::string(tag)).value_or(false);
}

void Square::Fetch() {
    if (!Ad::IsOff()) {
        fetch.Call();
    }
}

void Square::Show(float x, float y) {
    if (!Ad::IsOff()) {
        show.Call(x, y);
    }
}

void Square::Hide() {
    hide.Call();
}

bool Square::IsAvailable() {
    return isAvailable.Call().value_or(false);
}

void Promotion::Fetch() {
    if (!Ad::IsOff()) {
        fetch.Call();
    }
}

void Promotion::Show() {
    if (!Ad::IsOff()) {
        show.Call();
    }
}

void Promotion::Hide() {
    hide.Call();
}

void Mediation::Show() {
    show.Call();
}

}  // namespace Quoriel
