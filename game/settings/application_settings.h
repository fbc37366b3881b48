#pragma once

#include <glm/vec3.hpp>

#include "engine/core/fields.h"
#include "framework/settings/application_settings.h"

namespace Quoriel::Application::Settings {

// The finish sequence's timings.
struct FinishSettings {
    float catchTime = 0.0f;       // seconds
    float evaluatingTime = 0.0f;  // seconds
    float screenTimeoutRatio = 0.0f;
    int candyTurnsCount = 0;
    glm::vec3 candyInHandRotation{0.0f};  // Euler angles, degrees

    void VisitFields(engine::FieldVisitor& v) {
        engine::Field(v, "catchTime", catchTime, {0, 60});
        engine::Field(v, "evaluatingTime", evaluatingTime, {0, 60});
        engine::Field(v, "screenTimeoutRatio", screenTimeoutRatio, {0, 1});
        engine::Field(v, "candyTurnsCount", candyTurnsCount, {0, 100});
        engine::Field(v, "candyInHandRotation", candyInHandRotation);
    }
};

// How far along the track, ahead of the runner and behind it, the level's elements are awake
// (active: run, drawn, touched); beyond it they sleep. Ahead reaches past the fog, behind past
// the camera and the last particles of what was passed.
struct ElementsWindowSettings {
    float ahead = 120.0f;  // metres
    float behind = 30.0f;  // metres

    void VisitFields(engine::FieldVisitor& v) {
        engine::Field(v, "ahead", ahead, {10, 10000});
        engine::Field(v, "behind", behind, {10, 10000});
    }
};

// The game's application settings: remote parameters may overwrite them.
class Application : public Quoriel::Settings::Application::Application {
    FLOSS_OBJECT(Application, Quoriel::Settings::Application::Application,
                 "Quoriel.Application.Settings.Application")

public:
    int rateLevel = 0;  // no interstitial after this level; aggressive promotion when it succeeds
    FinishSettings finish;
    ElementsWindowSettings elementsWindow;

    void VisitFields(engine::FieldVisitor& v) override {
        Super::VisitFields(v);
        engine::Field(v, "rateLevel", rateLevel, {0, INT32_MAX});
        engine::Field(v, "finish", finish);
        engine::Field(v, "elementsWindow", elementsWindow);
    }
};

// Adds no fields to the framework's type; it exists so that the game's music settings can be
// registered and looked up as a type of their own.
class Music : public Quoriel::Settings::Application::Music {
    FLOSS_OBJECT(Music, Quoriel::Settings::Application::Music, "Quoriel.Application.Settings.Music")
};

class Sound : public Quoriel::Settings::Application::Sound {
    FLOSS_OBJECT(Sound, Quoriel::Settings::Application::Sound, "Quoriel.Application.Settings.Sound")
};

}  // namespace Quoriel::Application::Settings
