/*
 * Describes fog and world-bend options as plain values that a visitor can fill or read by key. The
 * class sits in the global namespace, and its registered type name likewise carries no prefix,
 * unlike the other settings.
 */
#pragma once

#include <glm/vec3.hpp>

#include "framework/settings/base_settings.h"

// Options of the studio's shaders (fog centre and shape, world bend). Kept as authored data; no
// runtime code reads it.
class GlobalShadersSettings : public Quoriel::Settings::BaseSettings {
    FLOSS_OBJECT(GlobalShadersSettings, Quoriel::Settings::BaseSettings, "GlobalShadersSettings")

public:
    // The enumerators of these three types carry explicit numbers, so reordering the names does
    // not change their values.
    enum class FogCenter : int32_t { Camera = 0, WorldPoint = 1 };
    enum class FogMode : int32_t { Cubic = 0, Cilinder = 1 };
    enum class BendCenter : int32_t { Camera = 0, WorldPoint = 1 };

    // By default both fogs and the bend are off, and the bend strength is zero on all axes.
    bool enableHalvernFog = false;
    bool enableQuorielFog = false;
    FogCenter customFogCenter = FogCenter::Camera;
    FogMode customFogMode = FogMode::Cubic;
    bool enableBend = false;
    glm::vec3 bendStrength{0.0f};
    BendCenter bendCenter = BendCenter::Camera;

    void VisitFields(engine::FieldVisitor& v) override {
        Super::VisitFields(v);
        engine::Field(v, "enableHalvernFog", enableHalvernFog);
        engine::Field(v, "enableQuorielFog", enableQuorielFog);
        engine::Field(v, "customFogCenter", customFogCenter);
        engine::Field(v, "customFogMode", customFogMode);
        engine::Field(v, "enableBend", enableBend);
        engine::Field(v, "bendStrength", bendStrength);
        engine::Field(v, "bendCenter", bendCenter);
    }
};
