/*
 * Keeps feature states in storage as integers and hooks their loaders to the application's loaded
 * event.
 */
#include "framework/switchable.h"

#include "appframe/events.h"
#include "framework/managers/storage_manager.h"

namespace Quoriel {

using Managers::StorageManager;

FeatureState ReadStoredState(std::string_view key, FeatureState fallback) {
    const int stored = StorageManager::GetInt(key, static_cast<int>(fallback));
    if (stored == static_cast<int>(FeatureState::Enabled)) {
        return FeatureState::Enabled;
    }
    if (stored == static_cast<int>(FeatureState::Disabled)) {
        return FeatureState::Disabled;
    }
    // Paused, stored as 2, matches neither test and lands here: with fallback Disabled, a stored 2
    // gives Disabled.
    return fallback;
}

void WriteStoredState(std::string_view key, FeatureState state) {
    StorageManager::SetInt(key, static_cast<int>(state));
    StorageManager::Save();
}

void LoadOnApplicationLoaded(void (*load)()) {
    Events::ApplicationLoaded += load;
}

}  // namespace Quoriel
