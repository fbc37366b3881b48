/*
 * Switches the fog's shader keywords and writes its global shader values. It keeps no state of its
 * own: what was set last stays in force. EnableFog only adds keywords, so a change from one mode
 * to another needs DisableFog first.
 */
#include "game/managers/effect_manager.h"

#include "engine/render/shader.h"

namespace Quoriel::Effects {

using engine::Shader;

void EffectManager::DisableFog() {
    Shader::DisableKeyword(Keywords::fogEnabled);
    Shader::DisableKeyword(Keywords::halvernFogEnabled);
    Shader::DisableKeyword(Keywords::customFogEnabled);
    Shader::DisableKeyword(Keywords::skyboxFogSpherical);
}

void EffectManager::EnableFog(SkyboxMode mode) {
    const auto bits = static_cast<int32_t>(mode);
    // The modes are bits, tested one by one: Box | SkyboxSpherical is 2 | 4 = 6, which fails this
    // test and enables the keywords of the other two.
    if (bits & static_cast<int32_t>(SkyboxMode::Default)) {
        Shader::EnableKeyword(Keywords::fogEnabled);
    }
    if (bits & static_cast<int32_t>(SkyboxMode::Box)) {
        Shader::EnableKeyword(Keywords::customFogEnabled);
    }
    if (bits & static_cast<int32_t>(SkyboxMode::SkyboxSpherical)) {
        Shader::EnableKeyword(Keywords::skyboxFogSpherical);
    }
}

void EffectManager::SetGlobalFogCenter(const glm::vec3& center) {
    // The global takes four components; the last is filled with 0.
    Shader::SetGlobalVector(GlobalParams::customFogCenter, {center, 0.0f});
}

void EffectManager::SetGlobalFogColor(const engine::Color& color) {
    Shader::SetGlobalColor(GlobalParams::customFogColor, color);
}

void EffectManager::SetGlobalFogParams(const glm::vec3& near, const glm::vec3& extend) {
    Shader::SetGlobalVector(GlobalParams::customFogNear, {near, 0.0f});
    Shader::SetGlobalVector(GlobalParams::customFogExtend, {extend, 0.0f});
}

void EffectManager::SetSkyboxFogPower(float power) {
    Shader::SetGlobalFloat(GlobalParams::customSkyboxFogStart, power);
}

}  // namespace Quoriel::Effects
