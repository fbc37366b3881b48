// Counts heap allocations while controllers advance. The replaced global operator new only
// counts while `counting` is set, so the rest of the test binary is unaffected.

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "engine/anim/animation_controller.h"
#include "engine/anim/animation_system.h"
#include "support/allocation_counter.h"
#include "support/scene_fixture.h"

using engine::testing::allocations;
using engine::testing::counting;

namespace engine {
namespace {

using AnimationAllocationTest = testing::SceneTest;

TEST_F(AnimationAllocationTest, AdvancingAllocatesNothing) {
    using P = AnimatorParameterType;
    // Each frame below advances all twenty controllers, while its parameter changes touch just one
    // of them.
    std::vector<AnimationController*> controllers;
    for (int i = 0; i < 20; ++i) {
        SceneObject& root = ActiveScene().CreateObject("character");
        ActiveScene().CreateObject("Body", &root.GetTransform());
        // Kept inactive while parameters, clips and states are added, so the controller first
        // wakes with its setup complete.
        root.SetActive(false);
        auto& c = root.AddComponent<AnimationController>();
        c.AddParameter({"SpeedFactor", P::Float, 1, 0, false});
        c.AddParameter({"IsGrounded", P::Bool, 0, 0, false});
        c.AddParameter({"Hit", P::Trigger, 0, 0, false});
        ProceduralClip run{"run", true, {}};
        run.tracks.push_back(
            {"Body", AnimatedProperty::PositionY, Curve({{0, 0}, {0.5f, 1}, {1, 0}})});
        run.tracks.push_back({"Body", AnimatedProperty::RotationZ, Curve({{0, -5}, {1, 5}})});
        run.tracks.push_back({"", AnimatedProperty::ScaleX, Curve({{0, 1}, {1, 1.1f}})});
        c.AddClip(run);
        c.AddState({"Hit", "run", 2, "", {{"Hit", ConditionMode::If, 0}}});
        // SpeedFactor is named twice, as playback speed and as weight of the motion, and the state
        // has a 0.2 second blend, so these paths run while counting.
        c.AddState({"Run",
                    "run",
                    1,
                    "SpeedFactor",
                    {{"IsGrounded", ConditionMode::If, 0}},
                    0.2f,
                    "SpeedFactor"});
        c.AddState({"Idle", "", 1, "", {}});
        root.SetActive(true);
        controllers.push_back(&c);
    }
    // As 20 and 3 share no factor, each controller sees IsGrounded both true and false over its
    // turns: number 0 gets false at frame 0, true at 20 and 40, and false at 60.
    auto frame = [&](int f) {
        AnimationController& c = *controllers[static_cast<size_t>(f) % controllers.size()];
        c.SetBool("IsGrounded", f % 3 != 0);
        c.SetFloat("SpeedFactor", 0.5f + static_cast<float>(f % 4));
        if (f % 5 == 0) {
            c.SetTrigger("Hit");
        }
        AnimationSystem::Instance().AfterFrame(1.0f / 60, 1.0f / 60);
    };
    // Thirty frames run uncounted first, so allocations made only on first use do not count; by
    // then every controller has had its parameters set at least once.
    for (int f = 0; f < 30; ++f) {
        frame(f);
    }
    allocations = 0;
    counting = true;
    for (int f = 30; f < 300; ++f) {
        frame(f);
    }
    // Counting stops before the check, since the assertion itself may allocate.
    counting = false;
    EXPECT_EQ(allocations.load(), 0);
}

}  // namespace
}  // namespace engine
