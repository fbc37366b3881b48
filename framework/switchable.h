#pragma once

#include <string_view>

#include "entities/hook.h"

namespace Quoriel {

// The on/off state shared by every switchable feature, stored as its integer value.
enum class FeatureState : int { Enabled = 0, Disabled = 1, Paused = 2 };

// The default a settings flag gives a switch.
constexpr FeatureState EnabledIf(bool enabled) {
    return enabled ? FeatureState::Enabled : FeatureState::Disabled;
}

// The state stored under `key`. Only Enabled and Disabled are ever stored; anything else (a
// value written by hand, or none) reads as `fallback` rather than as an unknown state.
FeatureState ReadStoredState(std::string_view key, FeatureState fallback);
// Stores `state` under `key` and saves at once, so the user's choice survives a crash.
void WriteStoredState(std::string_view key, FeatureState state);
// Runs `load` when the application has loaded (the stored states are readable from then on).
void LoadOnApplicationLoaded(void (*load)());

// The user's on/off choice behind a switchable feature: the state itself, its stored copy
// under `Feature::storageKey`, and the reading on ApplicationLoaded of `Feature::LoadState`.
// The feature supplies its key, its events and whatever else it does when switched.
template <class Feature>
class Switchable {
public:
    static FeatureState GetState() { return state; }
    static void SetState(FeatureState value) { state = value; }
    static void SaveState() { WriteStoredState(Feature::storageKey, state); }

    static void ResetForTests() { state = FeatureState::Enabled; }

protected:
    // The first call has the state read on ApplicationLoaded and answers true; later calls
    // do nothing and answer false.
    static bool InitializeOnce() {
        if (initialized_) {
            return false;
        }
        initialized_ = true;
        LoadOnApplicationLoaded([] { Feature::LoadState(); });
        return true;
    }

    static void ReadState(FeatureState fallback) {
        state = ReadStoredState(Feature::storageKey, fallback);
    }

    // Sets and stores `value`, then raises `event`.
    template <class Event>
    static void SwitchTo(FeatureState value, Event& event) {
        state = value;
        SaveState();
        event.Call();
    }

    // A switch whose only move is a toggle: raises the new state's event, stores it, then
    // raises `changed`.
    template <class Event>
    static FeatureState Toggle(Event& enabled, Event& disabled, Event& changed) {
        if (state == FeatureState::Disabled) {
            state = FeatureState::Enabled;
            enabled.Call();
        } else {
            state = FeatureState::Disabled;
            disabled.Call();
        }
        SaveState();
        changed.Call();
        return state;
    }

    // Toggles when `value` differs from the state (so any other value toggles too).
    static FeatureState ToggleUnless(FeatureState value) {
        if (value != state) {
            Feature::ToggleState();
        }
        return state;
    }

    // An on/off switch moved through the feature's Enable and Disable; any other value, or
    // the current one, leaves it as it is.
    static FeatureState ChangeOnOff(FeatureState value) {
        if (value == state) {
            return state;
        }
        if (value == FeatureState::Disabled) {
            Feature::Disable();
        } else if (value == FeatureState::Enabled) {
            Feature::Enable();
        }
        return state;
    }

    static FeatureState Opposite() {
        return state == FeatureState::Disabled ? FeatureState::Enabled : FeatureState::Disabled;
    }

    static inline FeatureState state = FeatureState::Enabled;

private:
    static inline bool initialized_ = false;
};

}  // namespace Quoriel
