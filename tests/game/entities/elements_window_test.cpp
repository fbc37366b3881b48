// The level's elements awake only within a window along the track around the runner.
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/transform.h"
#include "engine/physics/box_collider.h"
#include "game/entities/elements_window.h"
#include "game/entities/interactables.h"
#include "game/gameplay_fixture.h"

namespace Quoriel::Application::Testing {
namespace {

using Entities::ElementsWindow;

class ElementsWindowTest : public GameplayTest {
protected:
    // A gate at `z` under `root`, one metre deep along the track.
    engine::SceneObject& Gate(engine::SceneObject& root, float z) {
        engine::SceneObject& gate = ActiveScene().CreateObject("gate", &root.GetTransform());
        gate.GetTransform().SetLocalPosition({0, 0, z});
        gate.AddComponent<engine::BoxCollider>().SetTrigger(true);
        gate.AddComponent<Entities::ResourceTrigger>();
        // A part inside it sleeps with it, not on its own.
        ActiveScene()
            .CreateObject("veil", &gate.GetTransform())
            .AddComponent<Entities::DecorTrigger>();
        return gate;
    }
};

TEST_F(ElementsWindowTest, ElementsWakeAheadAndSleepBehindAsTheRunnerAdvances) {
    engine::SceneObject& root = ActiveScene().CreateObject("level");
    std::vector<engine::SceneObject*> gates;
    for (const float z : {5.0f, 50.0f, 200.0f, 400.0f}) {
        gates.push_back(&Gate(root, z));
    }
    ElementsWindow window;
    window.Collect(root, 0.0f, 100.0f, 60.0f);
    EXPECT_EQ(window.Count(), 4u) << "the veils inside the gates are not elements of their own";

    struct Case {
        float runner;
        std::vector<bool> awake;
    };
    const Case cases[] = {
        {0.0f, {true, true, false, false}},      // the first window
        {99.0f, {false, true, false, false}},    // the first is 60 behind; the third 100.5 ahead
        {100.0f, {false, true, true, false}},    // it wakes within reach
        {250.0f, {false, false, true, false}},   // the second passed
        {700.0f, {false, false, false, false}},  // the last, passed unseen, never woke
    };
    for (const Case& c : cases) {
        window.Advance(c.runner);
        size_t awake = 0;
        for (size_t i = 0; i < gates.size(); ++i) {
            EXPECT_EQ(gates[i]->ActiveInHierarchy(), c.awake[i])
                << "runner at " << c.runner << ", gate " << i;
            awake += c.awake[i] ? 1 : 0;
        }
        EXPECT_EQ(window.AwakeCount(), awake) << "runner at " << c.runner;
    }
}

TEST_F(ElementsWindowTest, AnElementTakenElsewhereIsLeftAsItIs) {
    engine::SceneObject& root = ActiveScene().CreateObject("level");
    engine::SceneObject& topping = Gate(root, 5.0f);
    engine::SceneObject& gone = Gate(root, 10.0f);
    engine::SceneObject& candy = ActiveScene().CreateObject("candy");
    ElementsWindow window;
    window.Collect(root, 0.0f, 100.0f, 20.0f);
    topping.GetTransform().SetParent(&candy.GetTransform(), true);  // stuck on the candy
    engine::DestroyImmediate(gone);
    window.Advance(100.0f);
    EXPECT_TRUE(topping.ActiveInHierarchy()) << "it rolls on with the candy";
    EXPECT_EQ(window.AwakeCount(), 0u);
}

}  // namespace
}  // namespace Quoriel::Application::Testing
