#pragma once

#include <string>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/core/color.h"
#include "engine/core/fields.h"
#include "framework/settings/base_settings.h"

namespace engine {
class Material;
}

namespace Quoriel::Application::Settings {

// A level's colour scheme: ambient light, the fog (also the camera's background), the linear fog
// volume that travels with the camera, tints for named shared materials and an optional skybox.
class Scheme : public Quoriel::Settings::BaseSettings {
    FLOSS_OBJECT(Scheme, Quoriel::Settings::BaseSettings, "Quoriel.Application.Settings.Scheme")

public:
    // A colour written to the "_Color" of the shared material the material catalogue knows by
    // `materialName`.
    struct MaterialSettings {
        std::string materialName;
        engine::Color color{0, 0, 0, 0};

        void VisitFields(engine::FieldVisitor& v) {
            engine::Field(v, "materialName", materialName);
            engine::Field(v, "color", color);
        }
    };

    engine::Color ambientSkyColor{0, 0, 0, 0};
    engine::Color ambientEquatorColor{0, 0, 0, 0};
    engine::Color ambientGroundColor{0, 0, 0, 0};
    engine::Color fogColor{0, 0, 0, 0};
    glm::vec3 linearFogCenter{0.0f};  // offset from the camera
    glm::vec3 linearFogStart{0.0f};   // per axis
    glm::vec3 linearFogExtend{0.0f};  // per axis
    float transparentFogFactor = 2.4f;
    engine::Material* skybox = nullptr;  // none: the camera clears to the fog colour
    float skyboxExposure = 0.5f;
    float skyboxRotation = 60.0f;
    engine::Color skyboxTintColor{1, 1, 1, 1};
    std::vector<MaterialSettings> materialSettings;

    // The values were edited while the game runs: once the application has started, the scheme
    // becomes current and the whole environment is applied again.
    void OnValidate();
    void OnEdited() override { OnValidate(); }

    void VisitFields(engine::FieldVisitor& v) override;
};

}  // namespace Quoriel::Application::Settings
