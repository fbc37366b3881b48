#pragma once

#include "engine/core/color.h"
#include "engine/core/object.h"
#include "engine/render/material.h"

namespace engine {

enum class AmbientMode : int32_t { Trilight = 1, Flat = 3 };

// The scene's lighting environment: ambient light (from the sky, the horizon and the ground, or
// one flat colour) and the skybox material cameras clear to.
class RenderSettings {
public:
    static AmbientMode GetAmbientMode() { return mode_; }
    static void SetAmbientMode(AmbientMode mode) { mode_ = mode; }
    static const Color& AmbientSkyColor() { return sky_; }
    static const Color& AmbientEquatorColor() { return equator_; }
    static const Color& AmbientGroundColor() { return ground_; }
    static void SetAmbientSkyColor(const Color& c) { sky_ = c; }
    static void SetAmbientEquatorColor(const Color& c) { equator_ = c; }
    static void SetAmbientGroundColor(const Color& c) { ground_ = c; }
    // The flat ambient colour is the sky colour.
    static const Color& AmbientLight() { return sky_; }
    static void SetAmbientLight(const Color& c) { sky_ = c; }

    static Material* Skybox() { return skybox_.Get(); }
    static void SetSkybox(Material* material) { skybox_ = material; }

    // Back to the start-up values (tests, a new run).
    static void Reset();

private:
    static inline AmbientMode mode_ = AmbientMode::Trilight;
    static inline Color sky_{0.21f, 0.23f, 0.26f, 1.0f};
    static inline Color equator_{0.11f, 0.13f, 0.13f, 1.0f};
    static inline Color ground_{0.05f, 0.04f, 0.03f, 1.0f};
    static inline Weak<Material> skybox_{};
};

}  // namespace engine
