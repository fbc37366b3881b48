#pragma once

#include "engine/assets/asset_ref.h"
#include "engine/assets/template_asset.h"
#include "framework/settings/base_settings.h"
#include "game/settings/scheme.h"

namespace Quoriel::Application::Settings {

// One level: its level template and its colour scheme. The assets live under "LevelData", named
// "level.data.000" and up, so listing them by name keeps the level order. The template, the
// level's bulk, is read and built when the level is first played, not when its data loads.
class LevelData : public Quoriel::Settings::BaseSettings {
    FLOSS_OBJECT(LevelData, Quoriel::Settings::BaseSettings,
                 "Quoriel.Application.Settings.LevelData")

public:
    engine::AssetRef<engine::TemplateAsset> prefab;
    Scheme* scheme = nullptr;

    void VisitFields(engine::FieldVisitor& v) override {
        Super::VisitFields(v);
        engine::Field(v, "prefab", prefab);
        engine::Field(v, "scheme", scheme);
    }
};

}  // namespace Quoriel::Application::Settings
