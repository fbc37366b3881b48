#include "framework/managers/settings_manager.h"

#include "engine/app/application.h"
#include "engine/assets/resources.h"
#include "engine/input/input.h"
#include "framework/yaml.h"

namespace Quoriel::Managers {

void SettingsManager::Initialize() {
    if (initialized_) {
        return;
    }
    settingsByFilename.clear();
    settingsByType.clear();
    typeOrder.clear();
    for (Settings::BaseSettings* asset :
         engine::Resources::LoadAll<Settings::BaseSettings>("Settings")) {
        Register(*asset);
    }
    settings = Yaml::DeserializeFile<Settings::Settings>("Settings/settings");
    engine::Input::SetMultiTouchEnabled(false);
    engine::Application::SetTargetFrameRate(60);
    initialized_ = true;
}

void SettingsManager::Register(Settings::BaseSettings& asset) {
    if (settingsByFilename.contains(asset.Name())) {
        throw Exception("An item with the same key has already been added. Key: " + asset.Name());
    }
    const engine::Type* type = &asset.GetType();
    if (settingsByType.contains(type)) {
        throw Exception("An item with the same key has already been added. Key: " +
                        type->FullName());
    }
    settingsByFilename.emplace(asset.Name(), &asset);
    settingsByType.emplace(type, &asset);
    typeOrder.push_back(type);
}

Settings::BaseSettings* SettingsManager::GetSettings(const engine::Type& type) {
    if (auto it = settingsByType.find(&type); it != settingsByType.end()) {
        return it->second;
    }
    for (const engine::Type* key : typeOrder) {
        if (key->IsDerivedFrom(type)) {
            return settingsByType.at(key);
        }
    }
    throw KeyNotFoundException(type.FullName() + " was not present in the dictionary");
}

Settings::BaseSettings* SettingsManager::GetSettings(std::string_view filename) {
    if (auto it = settingsByFilename.find(std::string(filename)); it != settingsByFilename.end()) {
        return it->second;
    }
    throw KeyNotFoundException("The given key '" + std::string(filename) +
                               "' was not present in the dictionary.");
}

const std::string& SettingsManager::GetServicesLeaderboardID(int index) {
    return settings.services.leaderboards.at(static_cast<size_t>(index));
}

void SettingsManager::ResetForTests() {
    initialized_ = false;
    settingsByFilename.clear();
    settingsByType.clear();
    typeOrder.clear();
    settings = {};
}

}  // namespace Quoriel::Managers
