/*
 * Loads the settings assets into two indexes, by asset name and by concrete class, and reads the
 * settings document into one shared object. Initialize fills the indexes through Register, reports
 * files that did not load as settings and classes left without an asset, then parses the document.
 * The lookups read those indexes and throw when nothing matches, so they need Initialize to have
 * run. They return pointers to the loaded assets themselves, not to copies.
 */
#include "framework/managers/settings_manager.h"

#include <algorithm>

#include "engine/app/application.h"
#include "engine/assets/resources.h"
#include "engine/core/log.h"
#include "engine/input/input.h"
#include "framework/device/device.h"
#include "framework/yaml.h"

namespace Quoriel::Managers {

// The flag is set last, so a run that throws, on a duplicate asset for instance, can be repeated;
// clearing the indexes first keeps entries of the failed run from clashing.
void SettingsManager::Initialize() {
    if (initialized_) {
        return;
    }
    settingsByFilename.clear();
    settingsByType.clear();
    typeOrder.clear();
    for (Settings::BaseSettings* asset :
         engine::Resources::LoadAll<Settings::BaseSettings>(folder)) {
        Register(*asset);
    }
    // A settings file that does not parse, or lacks its type, loads as text and would otherwise
    // go unnoticed until its settings are asked for.
    for (engine::TextAsset* text : engine::Resources::LoadAll<engine::TextAsset>(folder)) {
        // The build information is plain YAML beside the settings, read by its own facade.
        if (text->Path() != document && text->Path() != Build::dataFilePath) {
            engine::Log::Error(
                "{}: not a settings asset (a YAML file with 'type:' and 'fields:'); its settings "
                "are not loaded",
                text->SourceFile());
        }
    }
    ReportMissingAssets();
    const std::string text = Yaml::LoadText(document);
    settings = Yaml::Deserialize<Settings::Settings>(text, document);
    // An empty document parses to a null node, which tells it from a document whose values happen
    // to equal the defaults.
    if (YAML::Node node; engine::Yaml::Parse(text, node) && node.IsNull()) {
        engine::Log::Warning("{}: the settings document is empty; every setting has its default",
                             document);
    }
    engine::Input::SetMultiTouchEnabled(false);
    engine::Application::SetTargetFrameRate(60);
    initialized_ = true;
}

// Every registered settings class that nothing derives from is one the game means to have an
// asset of; a missing one would only fail when first asked for.
void SettingsManager::ReportMissingAssets() {
    const auto& types = engine::TypeRegistry::All();
    for (const engine::Type* type : types) {
        if (!type->IsDerivedFrom(Settings::BaseSettings::StaticType()) || type->IsAbstract() ||
            storedElsewhere.contains(type)) {
            continue;
        }
        const bool derived = std::any_of(types.begin(), types.end(), [&](const engine::Type* t) {
            return t != type && t->IsDerivedFrom(*type);
        });
        if (!derived && !settingsByType.contains(type)) {
            engine::Log::Warning("{}: no settings asset of class {}; asking for it will fail",
                                 folder, type->FullName());
        }
    }
}

// Both keys are checked before either is inserted, so a rejected asset leaves the indexes as they
// were. Two assets of one class clash even under different names.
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
    // Without an exact match the first registered descendant wins. The walk goes over typeOrder
    // because an unordered_map has no fixed iteration order, which would make the choice between
    // two descendants arbitrary.
    for (const engine::Type* key : typeOrder) {
        if (key->IsDerivedFrom(type)) {
            return settingsByType.at(key);
        }
    }
    engine::Log::Error("No settings asset of class {} (or one derived from it) was loaded from {}",
                       type.FullName(), folder);
    throw KeyNotFoundException(type.FullName() + " was not present in the dictionary");
}

Settings::BaseSettings* SettingsManager::GetSettings(std::string_view filename) {
    if (auto it = settingsByFilename.find(std::string(filename)); it != settingsByFilename.end()) {
        return it->second;
    }
    engine::Log::Error("No settings asset {}/{} was loaded", folder, filename);
    throw KeyNotFoundException("The given key '" + std::string(filename) +
                               "' was not present in the dictionary.");
}

// A negative index becomes a huge size_t, so at() throws for it as for one past the end. The
// reference points into `settings` and must not be kept across a reset.
const std::string& SettingsManager::GetServicesLeaderboardID(int index) {
    return settings.services.leaderboards.at(static_cast<size_t>(index));
}

// Classes noted by ExpectAssetsElsewhere stay noted across a reset.
void SettingsManager::ResetForTests() {
    initialized_ = false;
    settingsByFilename.clear();
    settingsByType.clear();
    typeOrder.clear();
    settings = {};
}

}  // namespace Quoriel::Managers
