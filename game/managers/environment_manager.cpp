/*
 * Writes the current colour scheme into the global render state. A reset or a settings change runs
 * the whole update, while each frame moves only the fog centre. The colours of shared materials
 * and the skybox's own values are saved before they are first overwritten, and the end of the
 * application writes them back. The steps read the scheme anew on each call, so applying another
 * scheme takes just another update.
 */
#include "game/managers/environment_manager.h"

#include "appframe/exception.h"
#include "engine/render/camera.h"
#include "engine/render/material.h"
#include "engine/render/render_settings.h"
#include "engine/render/shader.h"
#include "framework/managers/camera_manager.h"
#include "framework/managers/materials_manager.h"
#include "game/events.h"
#include "game/managers/schemes_manager.h"

namespace Quoriel::Application::Managers {

namespace {

using engine::Shader;

// The main camera entity; the steps that need it cannot go on without it.
Quoriel::Entities::Camera& MainCamera() {
    Quoriel::Entities::Camera* camera = Quoriel::Managers::CameraManager::camera.Get();
    if (camera == nullptr) {
        throw Exception("There is no main camera for the environment");
    }
    return *camera;
}

// The scheme every step reads; none before the first reset.
const Settings::Scheme& Scheme() {
    const Settings::Scheme* scheme = SchemesManager::GetCurrentScheme();
    if (scheme == nullptr) {
        throw Exception("There is no colour scheme to apply");
    }
    return *scheme;
}

// Widens a vector to the four components of a shader global, with 0 as the last.
glm::vec4 Point(const glm::vec3& v) {
    return {v, 0.0f};
}

}  // namespace

void EnvironmentManager::Initialize() {
    if (initialized_) {
        return;
    }
    initialized_ = true;
    connections_ += Events::PostReset.Connect(&EnvironmentManager::OnPostReset);
    connections_ += Events::Update.Connect(&EnvironmentManager::OnUpdate);
    connections_ += Events::SettingsChanged.Connect(&EnvironmentManager::OnSettingsChanged);
    connections_ += Events::ApplicationFinished.Connect(&EnvironmentManager::OnApplicationFinished);
}

// The order matters for the camera: UpdateCamera sets a solid background, and
// UpdateTransparentSkybox, which runs last, turns the clear mode to the skybox if the scheme has
// one. A missing scheme or camera throws and ends the update there: without a camera the ambient
// colours are set, but the fog and the materials are not.
void EnvironmentManager::UpdateEnvironment() {
    UpdateLightning();
    UpdateCamera();
    UpdateFog();
    UpdateMaterials();
    UpdateTransparentSkybox();
}

void EnvironmentManager::UpdateLightning() {
    const Settings::Scheme& scheme = Scheme();
    engine::RenderSettings::SetAmbientSkyColor(scheme.ambientSkyColor);
    engine::RenderSettings::SetAmbientEquatorColor(scheme.ambientEquatorColor);
    engine::RenderSettings::SetAmbientGroundColor(scheme.ambientGroundColor);
}

void EnvironmentManager::UpdateCamera() {
    const Settings::Scheme& scheme = Scheme();
    // A missing camera entity throws; an entity without an engine camera is passed over.
    if (engine::Camera* camera = MainCamera().GetCamera()) {
        camera->SetClearFlags(engine::CameraClearFlags::SolidColor);
        // The background has the fog's colour, so fully fogged objects melt into it.
        camera->SetBackgroundColor(scheme.fogColor);
    }
}

void EnvironmentManager::UpdateFog() {
    const Settings::Scheme& scheme = Scheme();
    Shader::EnableKeyword(materialKeywordLinearFog);
    Shader::EnableKeyword(materialKeywordLinearFogGlobal);
    Shader::SetGlobalVector(shaderKeyLinearFogStart, Point(scheme.linearFogStart));
    Shader::SetGlobalVector(shaderKeyLinearFogExtend, Point(scheme.linearFogExtend));
    const engine::Color& fog = scheme.fogColor;
    Shader::SetGlobalVector(shaderKeyLinearFogColor, {fog.r, fog.g, fog.b, fog.a});
}

void EnvironmentManager::UpdateMaterials() {
    const std::vector<MaterialSettings>& list = Scheme().materialSettings;
    // An optional, so that a list taken and found empty still counts as taken.
    if (!defaultMaterialSettings) {
        // Taken before the first change: an update that stops at an unknown name has changed
        // colours already, and a later update would take ours for the originals.
        defaultMaterialSettings = CurrentMaterialSettings(list);
    }
    ChangeMaterialSettings(list);
}

// Only reads, so a name listed twice gives the same colour both times. The first material with a
// matching name is used. Three names, one of them unknown, give two entries, so the result must be
// matched by name and not by index.
std::vector<EnvironmentManager::MaterialSettings> EnvironmentManager::CurrentMaterialSettings(
    const std::vector<MaterialSettings>& list) {
    const std::vector<engine::Material*>& materials =
        Quoriel::Managers::MaterialsManager::GetMaterials();
    std::vector<MaterialSettings> current;
    current.reserve(list.size());
    for (const MaterialSettings& entry : list) {
        for (const engine::Material* material : materials) {
            if (material->Name() == entry.materialName) {
                current.push_back({entry.materialName, material->GetColor(materialKeywordColor)});
                break;
            }
        }
    }
    return current;
}

void EnvironmentManager::UpdateTransparentSkybox() {
    const Settings::Scheme& scheme = Scheme();
    if (engine::Material* skybox = scheme.skybox) {
        Shader::EnableKeyword(shaderKeywordSkyboxSphereWithTransparentFog);
        engine::RenderSettings::SetSkybox(skybox);
        // Must come before the writes below, which overwrite the material's own values. The flag
        // keeps later updates from saving the scheme's values as the originals;
        // ResetTransparentSkybox lowers it again.
        if (!isSkyboxMaterialChanged) {
            isSkyboxMaterialChanged = true;
            initialSkyboxTint = skybox->GetColor(materialKeywordSkyboxTint);
            initialSkyboxRotation = skybox->GetFloat(materialKeywordSkyboxRotation);
            initialSkyboxExposure = skybox->GetFloat(materialKeywordSkyboxExposure);
        }
        skybox->SetFloat(materialKeywordSkyboxExposure, scheme.skyboxExposure);
        skybox->SetFloat(materialKeywordSkyboxRotation, scheme.skyboxRotation);
        skybox->SetColor(materialKeywordSkyboxTint, scheme.skyboxTintColor);
        Shader::SetGlobalFloat(shaderKeySkyboxTransparentFogFactor, scheme.transparentFogFactor);
    }
    // Unlike in UpdateCamera, a missing camera is no error here: the clear mode is just left
    // alone.
    Quoriel::Entities::Camera* entity = Quoriel::Managers::CameraManager::camera.Get();
    if (engine::Camera* camera = entity != nullptr ? entity->GetCamera() : nullptr) {
        camera->SetClearFlags(scheme.skybox != nullptr ? engine::CameraClearFlags::Skybox
                                                       : engine::CameraClearFlags::SolidColor);
    }
}

// Saves each colour just before it is overwritten, so passing the result back in undoes the
// change. That holds while each material is listed once: for a second entry of the same name, the
// colour saved is the one the first entry has just set.
std::vector<EnvironmentManager::MaterialSettings> EnvironmentManager::ChangeMaterialSettings(
    const std::vector<MaterialSettings>& list) {
    std::vector<MaterialSettings> previous;
    previous.reserve(list.size());
    for (const MaterialSettings& entry : list) {
        engine::Material* material =
            Quoriel::Managers::MaterialsManager::GetMaterialByName(entry.materialName);
        if (material == nullptr) {
            continue;
        }
        previous.push_back({entry.materialName, material->GetColor(materialKeywordColor)});
        material->SetColor(materialKeywordColor, entry.color);
    }
    return previous;
}

void EnvironmentManager::OnUpdate() {
    // The scheme's centre is an offset from the camera: a camera at (0, 5, 10) and a centre of (0,
    // 0, 20) put the fog at (0, 5, 30). Both lookups throw when they find nothing, so the scheme
    // and the camera must be there before the first frame.
    const glm::vec3 center = MainCamera().GetPosition() + Scheme().linearFogCenter;
    Shader::SetGlobalVector(shaderKeyLinearFogCenter, Point(center));
}

// Needs neither a scheme nor a camera, as it works from constants and saved values; it can run
// even if no scheme was ever applied.
void EnvironmentManager::OnApplicationFinished() {
    Shader::DisableKeyword(materialKeywordLinearFog);
    Shader::DisableKeyword(materialKeywordLinearFogGlobal);
    Shader::SetGlobalVector(shaderKeyLinearFogCenter, glm::vec4(0.0f));
    Shader::SetGlobalVector(shaderKeyLinearFogStart, glm::vec4(0.0f));
    Shader::SetGlobalVector(shaderKeyLinearFogExtend, glm::vec4(0.0f));
    Shader::SetGlobalVector(shaderKeyLinearFogColor, {0.0f, 0.0f, 0.0f, 1.0f});
    ResetMaterialColors();
    ResetTransparentSkybox();
}

void EnvironmentManager::ResetMaterialColors() {
    // The saved list is kept, so a second call writes the same colours again.
    if (defaultMaterialSettings) {
        ChangeMaterialSettings(*defaultMaterialSettings);
    }
}

void EnvironmentManager::ResetTransparentSkybox() {
    // Read before the skybox is taken out below: only the values were saved, not the material they
    // belong to.
    engine::Material* skybox = engine::RenderSettings::Skybox();
    if (isSkyboxMaterialChanged && skybox != nullptr) {
        skybox->SetFloat(materialKeywordSkyboxExposure, initialSkyboxExposure);
        skybox->SetFloat(materialKeywordSkyboxRotation, initialSkyboxRotation);
        skybox->SetColor(materialKeywordSkyboxTint, initialSkyboxTint);
    }
    engine::RenderSettings::SetSkybox(nullptr);
    // From here the next update saves the skybox's values afresh.
    isSkyboxMaterialChanged = false;
    Shader::SetGlobalFloat(shaderKeySkyboxTransparentFogFactor, 0.0f);
    Shader::SetGlobalVector(shaderKeySkyboxBackgroundColorStart, glm::vec4(0.0f));
    Shader::SetGlobalVector(shaderKeySkyboxBackgroundColorFinish, glm::vec4(0.0f));
    Shader::DisableKeyword(shaderKeywordSkyboxSphereWithTransparentFog);
}

// Forgets the saved colours and skybox values without writing them back; a caller that wants the
// materials restored runs OnApplicationFinished first.
void EnvironmentManager::ResetForTests() {
    connections_.Clear();
    initialized_ = false;
    defaultMaterialSettings.reset();
    isSkyboxMaterialChanged = false;
    initialSkyboxExposure = 0.0f;
    initialSkyboxRotation = 0.0f;
    initialSkyboxTint = {0, 0, 0, 0};
}

}  // namespace Quoriel::Application::Managers
