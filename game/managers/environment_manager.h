#pragma once

#include <optional>
#include <vector>

#include "appframe/connection.h"
#include "engine/core/color.h"
#include "game/settings/scheme.h"

namespace Quoriel::Application::Managers {

// Pushes the current scheme into the renderer's global state after every reset and settings
// change (ambient light, the camera's clear mode and colour, the fog globals, shared material
// colours, the skybox), moves the fog centre with the camera every frame, and puts shared
// materials and the skybox back as they were when the application finishes.
class EnvironmentManager {
public:
    static constexpr const char* materialKeywordColor = "_Color";
    static constexpr const char* materialKeywordLinearFog = "QUORIEL_LINEAR_FOG";
    static constexpr const char* materialKeywordLinearFogGlobal = "QUORIEL_LINEAR_FOG_GLOBAL";
    static constexpr const char* shaderKeyLinearFogCenter = "_GlobalLinearFogCenter";
    static constexpr const char* shaderKeyLinearFogStart = "_GlobalLinearFogStart";
    static constexpr const char* shaderKeyLinearFogExtend = "_GlobalLinearFogExtend";
    static constexpr const char* shaderKeyLinearFogColor = "_GlobalLinearFogColor";
    static constexpr const char* shaderKeywordSkyboxSphereWithTransparentFog = "FOG_SKYBOX_SPHERE";
    static constexpr const char* shaderKeySkyboxBackgroundColorStart =
        "_SkyboxBackgroundColorStart";
    static constexpr const char* shaderKeySkyboxBackgroundColorFinish =
        "_SkyboxBackgroundColorFinish";
    static constexpr const char* materialKeywordSkyboxExposure = "_Exposure";
    static constexpr const char* materialKeywordSkyboxRotation = "_Rotation";
    static constexpr const char* materialKeywordSkyboxTint = "_Tint";
    static constexpr const char* shaderKeySkyboxTransparentFogFactor = "_FogPower";

    using MaterialSettings = Settings::Scheme::MaterialSettings;

    static void Initialize();  // runs once; later calls do nothing

    static void UpdateEnvironment();
    static void UpdateLightning();
    static void UpdateCamera();
    static void UpdateFog();
    static void UpdateMaterials();
    static void UpdateTransparentSkybox();
    // Sets each named material's colour; returns the colours they had, in the same order.
    static std::vector<MaterialSettings> ChangeMaterialSettings(
        const std::vector<MaterialSettings>& list);
    // The colours the listed materials have now, in list order; names of no material are left
    // out.
    static std::vector<MaterialSettings> CurrentMaterialSettings(
        const std::vector<MaterialSettings>& list);

    static void OnPostReset() { UpdateEnvironment(); }
    static void OnUpdate();
    static void OnSettingsChanged() { UpdateEnvironment(); }
    static void OnApplicationFinished();
    static void ResetMaterialColors();
    static void ResetTransparentSkybox();

    // The colours from before the first scheme; none until one was applied.
    static const std::optional<std::vector<MaterialSettings>>& GetDefaultMaterialSettings() {
        return defaultMaterialSettings;
    }
    static void ResetForTests();

private:
    static inline bool initialized_ = false;
    static inline StaticConnections connections_;
    static inline std::optional<std::vector<MaterialSettings>> defaultMaterialSettings{};
    static inline bool isSkyboxMaterialChanged = false;
    static inline float initialSkyboxExposure = 0.0f;
    static inline float initialSkyboxRotation = 0.0f;
    static inline engine::Color initialSkyboxTint{0, 0, 0, 0};
};

}  // namespace Quoriel::Application::Managers
