#pragma once

// The game's SettingsManager (Quoriel::Application::Managers): typed access to the game's
// settings assets. Not the framework's store of every settings asset,
// Quoriel::Managers::SettingsManager in framework/managers/settings_manager.h, which this one reads
// through.

#include "framework/managers/settings_manager.h"
#include "game/settings/application_settings.h"

namespace Quoriel::Application::Managers {

// Typed access to the game's settings assets; every call is a fresh lookup, nothing is cached.
class SettingsManager {
public:
    static Settings::Application* settings() {
        return Quoriel::Managers::SettingsManager::GetSettings<Settings::Application>();
    }
    static Settings::Sound* sound() {
        return Quoriel::Managers::SettingsManager::GetSettings<Settings::Sound>();
    }
    static Settings::Music* music() {
        return Quoriel::Managers::SettingsManager::GetSettings<Settings::Music>();
    }
};

}  // namespace Quoriel::Application::Managers
