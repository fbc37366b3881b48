#pragma once

#include <string>

#include "framework/settings/base_settings.h"
#include "framework/settings/spatial_settings.h"

// The framework's settings assets. The game derives its own from them; framework code asks for
// these classes and receives the game's assets (see SettingsManager::GetSettings<T>).
namespace Quoriel::Settings::Application {

class Application : public BaseSettings {
    FLOSS_OBJECT(Application, BaseSettings, "Quoriel.Settings.Application.Application")

public:
    static constexpr const char* defaultAssetName = "settings.application";

    // Runs each time the asset is loaded (the engine enabling it).
    void OnLoaded() override { Subscribe(); }
    void Subscribe();
    void OnRemoteParametersReceived(const std::string& parameters);
    ~Application() override;

private:
    bool subscribed_ = false;
};

class Music : public BaseSettings {
    FLOSS_OBJECT(Music, BaseSettings, "Quoriel.Settings.Application.Music")

public:
    static constexpr const char* defaultAssetName = "settings.music";
};

class Sound : public BaseSettings {
    FLOSS_OBJECT(Sound, BaseSettings, "Quoriel.Settings.Application.Sound")

public:
    static constexpr const char* defaultAssetName = "settings.sound";

    // Used for every spatial sound.
    SpatialSettings globalSpatialSettings;
    void VisitFields(engine::FieldVisitor& v) override {
        Super::VisitFields(v);
        engine::Field(v, "globalSpatialSettings", globalSpatialSettings);
    }
};

}  // namespace Quoriel::Settings::Application
