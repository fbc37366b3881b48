#pragma once

// The framework's SettingsManager (Quoriel::Managers): the store of every settings asset and the
// settings document. Not the game's typed view of its own settings,
// Quoriel::Application::Managers::SettingsManager in game/managers/game_settings_manager.h.

#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "appframe/exception.h"
#include "framework/settings/base_settings.h"
#include "framework/settings/settings.h"

namespace Quoriel::Managers {

// Every settings asset of the "Settings" folder, by asset name and by class, and the settings
// document "Settings/settings". Built once, at start-up.
class SettingsManager {
public:
    static constexpr std::string_view folder = "Settings";
    static constexpr std::string_view document = "Settings/settings";

    static void Initialize();  // runs once; later calls do nothing
    static bool IsInitialized() { return initialized_; }

    // The asset of class T, or of the first registered class derived from T.
    template <class T>
    static T* GetSettings() {
        return static_cast<T*>(GetSettings(T::StaticType()));
    }
    static Settings::BaseSettings* GetSettings(const engine::Type& type);
    static Settings::BaseSettings* GetSettings(std::string_view filename);
    static const std::unordered_map<std::string, Settings::BaseSettings*>& GetSettings() {
        return settingsByFilename;
    }
    static const std::string& GetServicesLeaderboardID(int index);

    static inline Settings::Settings settings{};

    // Forgets everything; for tests.
    // Settings classes whose assets live in a folder of their own (level data, colour schemes):
    // the start-up check for missing assets in "Settings" leaves them out.
    static void ExpectAssetsElsewhere(const engine::Type& type) { storedElsewhere.insert(&type); }

    static void ResetForTests();

private:
    static void Register(Settings::BaseSettings& asset);
    static void ReportMissingAssets();

    static inline bool initialized_ = false;
    static inline std::unordered_map<std::string, Settings::BaseSettings*> settingsByFilename{};
    static inline std::unordered_map<const engine::Type*, Settings::BaseSettings*> settingsByType{};
    static inline std::vector<const engine::Type*> typeOrder{};  // registration order
    static inline std::unordered_set<const engine::Type*> storedElsewhere{};
};

}  // namespace Quoriel::Managers
