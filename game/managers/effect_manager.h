#pragma once

#include <cstdint>

#include <glm/vec3.hpp>

#include "engine/core/color.h"
#include "game/effects/shader_names.h"

namespace Quoriel::Effects {

// How the fog is drawn over the sky; the flags combine.
enum class SkyboxMode : int32_t { Default = 1, Box = 2, SkyboxSpherical = 4 };

constexpr SkyboxMode operator|(SkyboxMode a, SkyboxMode b) {
    return static_cast<SkyboxMode>(static_cast<int32_t>(a) | static_cast<int32_t>(b));
}

// The global fog keywords and values in one place.
class EffectManager {
public:
    static void DisableFog();
    // Enables the keyword of each flag set; disables nothing.
    static void EnableFog(SkyboxMode mode);
    static void SetGlobalFogCenter(const glm::vec3& center);
    static void SetGlobalFogColor(const engine::Color& color);
    static void SetGlobalFogParams(const glm::vec3& near, const glm::vec3& extend);
    static void SetSkyboxFogPower(float power);
};

}  // namespace Quoriel::Effects
