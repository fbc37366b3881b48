#include "game/managers/schemes_manager.h"

#include "game/events.h"
#include "game/managers/levels_manager.h"

namespace Quoriel::Application::Managers {

void SchemesManager::Initialize() {
    if (initialized_) {
        return;
    }
    initialized_ = true;
    Events::Reset += &SchemesManager::OnReset;
    Events::SchemeSettingsChanged += &SchemesManager::OnSchemeSettingsChanged;
}

void SchemesManager::OnReset() {
    currentScheme = LevelsManager::GetCurrentLevelData()->scheme;
}

void SchemesManager::OnSchemeSettingsChanged(const Settings::Scheme* scheme) {
    currentScheme = scheme;
    if (scheme != nullptr) {
        Events::SettingsChanged.Call();
    }
}

void SchemesManager::ResetForTests() {
    if (initialized_) {
        Events::Reset -= &SchemesManager::OnReset;
        Events::SchemeSettingsChanged -= &SchemesManager::OnSchemeSettingsChanged;
    }
    initialized_ = false;
    currentScheme = nullptr;
}

}  // namespace Quoriel::Application::Managers
