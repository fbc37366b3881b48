#pragma once

#include <glm/vec3.hpp>

#include "engine/core/fields.h"
#include "framework/settings/base_settings.h"

namespace Quoriel::Application::Settings {

// One placement of the camera inside its rig: local position and Euler angles (degrees).
struct CameraParameters {
    glm::vec3 position{0.0f};
    glm::vec3 rotation{0.0f};

    void VisitFields(engine::FieldVisitor& v) {
        engine::Field(v, "position", position);
        engine::Field(v, "rotation", rotation);
    }
};

// A placement reached by an eased move of `time` seconds after `delay` seconds.
struct CameraParametersTween : CameraParameters {
    float time = 0.0f;
    float delay = 0.0f;

    void VisitFields(engine::FieldVisitor& v) {
        CameraParameters::VisitFields(v);
        engine::Field(v, "time", time, {0, 60});
        engine::Field(v, "delay", delay, {0, 60});
    }
};

// Where the camera sits in each phase of a level and how its rig follows the runner (the asset
// "Settings/settings.camera").
class Camera : public Quoriel::Settings::BaseSettings {
    FLOSS_OBJECT(Camera, Quoriel::Settings::BaseSettings, "Quoriel.Application.Settings.Camera")

public:
    static constexpr const char* menuPath = "Quoriel/Settings/Camera";
    static constexpr int menuOrder = 300;

    float playerFollowLerp = 1.0f;
    CameraParameters menu;
    CameraParametersTween game;
    CameraParametersTween finishLine;
    CameraParametersTween finish;
    CameraParametersTween lose;
    glm::vec3 candySizeOffset{0.0f};
    float candySizeMax = 1.0f;

    // The values were edited while the game runs: once the application has started, the camera
    // takes its placement again.
    void OnEdited() override;

    void VisitFields(engine::FieldVisitor& v) override {
        Super::VisitFields(v);
        engine::Field(v, "playerFollowLerp", playerFollowLerp, {0, 1});
        engine::Field(v, "menu", menu);
        engine::Field(v, "game", game);
        engine::Field(v, "finishLine", finishLine);
        engine::Field(v, "finish", finish);
        engine::Field(v, "lose", lose);
        engine::Field(v, "candySizeOffset", candySizeOffset);
        engine::Field(v, "candySizeMax", candySizeMax, {0, 1000});
    }
};

}  // namespace Quoriel::Application::Settings
