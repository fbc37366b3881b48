/*
 * Holds the tuning values for the runner and its candy as plain data. The one method hands each
 * value to a visitor under a fixed name, some with limits, and nothing here computes with them.
 */
#pragma once

#include "engine/core/color.h"
#include "engine/core/fields.h"
#include "engine/render/texture.h"
#include "framework/settings/base_settings.h"

namespace Quoriel::Application::Settings {

// How the runner moves and how its candy grows (the asset "Settings/Character/settings.character").
class CharacterSettings : public Quoriel::Settings::BaseSettings {
    FLOSS_OBJECT(CharacterSettings, Quoriel::Settings::BaseSettings,
                 "Quoriel.Application.Settings.CharacterSettings")

public:
    static constexpr const char* menuPath = "Quoriel/Settings/Character";
    // The camera settings use 300 as well; rewards and skins use 310 and 320.
    static constexpr int menuOrder = 300;

    // The numbers from here to rollHeightRiseSpeed start at zero, so an object whose fields were
    // never filled in has no height, speed or roll growth.
    float baseHeight = 0.0f;
    float controlledHeight = 0.0f;
    float heightNormalizingFactor = 0.0f;
    float baseMaxSpeed = 0.0f;
    float speedFactorWhenControlled = 0.0f;  // kept in the asset; nothing reads it
    float speedNormalizingFactor = 0.0f;
    float speedBreakFactor = 0.0f;
    float baseRotation = 0.0f;
    float controllRotation = 0.0f;
    float rotationNormalizingFactor = 0.0f;
    float candyRotationSpeedMax = 0.0f;
    float candyRotationNormalizingFactor = 0.0f;
    float rollStartSize = 0.0f;
    float rollStartHeight = 0.0f;
    float rollRiseSpeed = 0.0f;
    float rollHeightRiseSpeed = 0.0f;
    engine::Color fluffyPrimaryColor = engine::Color::White();
    // Red 0, green 1, blue 1 and alpha 1: opaque cyan.
    engine::Color fluffySecondaryColor{0.0f, 1.0f, 1.0f, 1.0f};
    // Null until a texture is set. The class has no destructor of its own and does not free the
    // texture.
    engine::Texture* rollInitialTexture = nullptr;

    // The quoted names are separate from the members: renaming a member leaves its name for the
    // visitor as it was, while changing a string changes it. A new member needs a line here to be
    // visited.
    void VisitFields(engine::FieldVisitor& v) override {
        Super::VisitFields(v);
        engine::Field(v, "baseHeight", baseHeight, {0, 100});
        engine::Field(v, "controlledHeight", controlledHeight, {0, 100});
        // The normalizing factors are passed without limits, unlike the heights, so zero and
        // negative values are not ruled out here.
        engine::Field(v, "heightNormalizingFactor", heightNormalizingFactor);
        engine::Field(v, "baseMaxSpeed", baseMaxSpeed, {0, 100});
        engine::Field(v, "speedFactorWhenControlled", speedFactorWhenControlled);
        engine::Field(v, "speedNormalizingFactor", speedNormalizingFactor);
        // Limited to a share from 0 to 1, where the other limited speeds go up to 100 or 1000.
        engine::Field(v, "speedBreakFactor", speedBreakFactor, {0, 1});
        engine::Field(v, "baseRotation", baseRotation);
        engine::Field(v, "controllRotation", controllRotation);
        engine::Field(v, "rotationNormalizingFactor", rotationNormalizingFactor);
        engine::Field(v, "candyRotationSpeedMax", candyRotationSpeedMax, {0, 1000});
        engine::Field(v, "candyRotationNormalizingFactor", candyRotationNormalizingFactor);
        engine::Field(v, "rollStartSize", rollStartSize, {0, 100});
        engine::Field(v, "rollStartHeight", rollStartHeight, {0, 100});
        engine::Field(v, "rollRiseSpeed", rollRiseSpeed, {0, 100});
        engine::Field(v, "rollHeightRiseSpeed", rollHeightRiseSpeed, {0, 100});
        engine::Field(v, "fluffyPrimaryColor", fluffyPrimaryColor);
        engine::Field(v, "fluffySecondaryColor", fluffySecondaryColor);
        engine::Field(v, "rollInitialTexture", rollInitialTexture);
    }
};

}  // namespace Quoriel::Application::Settings
