#pragma once

#include "engine/assets/template_asset.h"
#include "framework/settings/base_settings.h"
#include "game/settings/scheme.h"

namespace Quoriel::Application::Settings {

// One level: its level template and its colour scheme. The assets live under "LevelData", named
// "level.data.000" and up, so listing them by name keeps the level order.
class LevelData : public Quoriel::Settings::BaseSettings {
    FLOSS_OBJECT(LevelData, Quoriel::Settings::BaseSettings,
                 "Quoriel.Application.Settings.LevelData")

public:
    engine::TemplateAsset* prefab = nullptr;
    Scheme* scheme = nullptr;

    void VisitFields(engine::FieldVisitor& v) override {
        Super::VisitFields(v);
        engine::Field(v, "prefab", prefab);
        engine::Field(v, "scheme", scheme);
    }
};

}  // namespace Quoriel::Application::Settings
