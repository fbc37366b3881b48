#pragma once

#include "appframe/connection.h"
#include "game/settings/scheme.h"

namespace Quoriel::Application::Managers {

// Which colour scheme is current: the level's, chosen at every reset, or a scheme edited live.
class SchemesManager {
public:
    static void Initialize();  // runs once; later calls do nothing
    static const Settings::Scheme* GetCurrentScheme() { return currentScheme; }

    static void OnReset();
    static void OnSchemeSettingsChanged(const Settings::Scheme* scheme);
    static void ResetForTests();

private:
    static inline bool initialized_ = false;
    static inline StaticConnections connections_;
    static inline const Settings::Scheme* currentScheme = nullptr;
};

}  // namespace Quoriel::Application::Managers
