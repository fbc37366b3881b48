/*
 * Keeps one shared pointer to the colour scheme in use. Each reset takes it from the level in
 * play, and an edited scheme replaces it until the next reset.
 */
#include "game/managers/schemes_manager.h"

#include "game/events.h"
#include "game/managers/levels_manager.h"

namespace Quoriel::Application::Managers {

void SchemesManager::Initialize() {
    if (initialized_) {
        return;
    }
    initialized_ = true;
    connections_ += Events::Reset.Connect(&SchemesManager::OnReset);
    connections_ += Events::SchemeSettingsChanged.Connect(&SchemesManager::OnSchemeSettingsChanged);
}

void SchemesManager::OnReset() {
    currentScheme = LevelsManager::GetCurrentLevelData()->scheme;
}

void SchemesManager::OnSchemeSettingsChanged(const Settings::Scheme* scheme) {
    // Stored before the event goes out, so that listeners asking for the current scheme get the
    // new one.
    currentScheme = scheme;
    if (scheme != nullptr) {
        Events::SettingsChanged.Call();
    }
}

void SchemesManager::ResetForTests() {
    connections_.Clear();
    initialized_ = false;
    currentScheme = nullptr;
}

}  // namespace Quoriel::Application::Managers
