#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/routine.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"

namespace engine::testing {

// A fresh live scene, clock and routine list for every test.
class SceneTest : public ::testing::Test {
protected:
    void SetUp() override {
        Routines::Clear();
        Time::Reset();
        Scene::Load("Test", 0);
    }
    void TearDown() override {
        Scene::Active().Clear();
        Routines::Clear();
    }
    // The active scene (a test may load another one).
    Scene& ActiveScene() { return Scene::Active(); }

    // One frame of the scene's own phases, in player-loop order (no physics or input).
    void Frame(float dt = 1.0f / 60.0f) {
        Time::BeginFrame(dt);
        while (Time::NextFixedStep()) {
            ActiveScene().RunPhysicsStep();
        }
        Time::EndFixedSteps();
        ActiveScene().RunFirstFrames();
        ActiveScene().RunFrame();
        Routines::ResumeAll();
        ActiveScene().RunLateFrame();
        ActiveScene().FlushDestroyed();
    }
};

// Records the hooks it receives into a shared journal as "name:hook".
class Recorder : public Component {
    FLOSS_OBJECT(Recorder, Component, "Tests.Recorder")

public:
    static inline std::vector<std::string>* journal = nullptr;
    std::string label = "r";

    void Note(const char* hook) {
        if (journal) {
            journal->push_back(label + ":" + hook);
        }
    }
    void OnObjectCreated() override { Note("created"); }
    void OnEnabled() override { Note("enabled"); }
    void OnFirstFrame() override { Note("first"); }
    void OnFrame() override { Note("frame"); }
    void OnLateFrame() override { Note("late"); }
    void OnDisabled() override { Note("disabled"); }
    void OnDestroyed() override { Note("destroyed"); }
};

}  // namespace engine::testing
