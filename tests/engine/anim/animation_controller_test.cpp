/*
 * Drives an animation controller by hand through Advance and reads the result back from the
 * transforms it moves. Parameters decide which state is chosen, the state names a clip, and the
 * clip's curves write positions, angles and scales over the rest pose; what no clip drives goes
 * back to that pose. The expected numbers follow from linear or constant curves, so they can be
 * worked out from the seconds passed in. One test lets the player loop supply the time instead,
 * and another builds the controller from a YAML template.
 */
#include <gtest/gtest.h>

#include "engine/anim/animation_controller.h"
#include "engine/anim/animation_system.h"
#include "engine/app/player_loop.h"
#include "engine/assets/templates.h"
#include "engine/assets/yaml.h"
#include "engine/core/instantiate.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "support/scene_fixture.h"

namespace engine {
namespace {

using P = AnimatorParameterType;

class AnimationControllerTest : public testing::SceneTest {
protected:
    // A runner: the controller on the root, a body below it that bobs while running.
    AnimationController& MakeRunner() {
        SceneObject& root = ActiveScene().CreateObject("runner");
        SceneObject& body = ActiveScene().CreateObject("Body", &root.GetTransform());
        body.GetTransform().SetLocalPosition({0, 2, 0});
        bodyTransform = &body.GetTransform();
        // Added inactive, so the clips and states are in place when it is first enabled.
        root.SetActive(false);
        auto& c = root.AddComponent<AnimationController>();
        // The three values after the type are the float, int and bool defaults; a getter reads the
        // one that fits the type, so Lives starts at 3 and IsGrounded at true.
        c.AddParameter({"SpeedFactor", P::Float, 1, 0, false});
        c.AddParameter({"IsLevelStarted", P::Bool, 0, 0, false});
        c.AddParameter({"IsGrounded", P::Bool, 0, 0, true});
        c.AddParameter({"Lives", P::Int, 0, 3, false});
        c.AddParameter({"Jump", P::Trigger, 0, 0, false});
        ProceduralClip bob{"bob", true, {}};
        bob.tracks.push_back({"Body", AnimatedProperty::PositionY,
                              Curve({{0, 0}, {0.5f, 1}, {1, 0}}, Curve::Interpolation::Linear)});
        c.AddClip(bob);
        ProceduralClip hop{"hop", false, {}};
        hop.tracks.push_back({"Body", AnimatedProperty::ScaleY,
                              Curve({{0, 1}, {0.5f, 2}}, Curve::Interpolation::Linear)});
        c.AddClip(hop);
        c.AddState({"Jump", "hop", 1, "", {{"Jump", ConditionMode::If, 0}}});
        // Both conditions must hold. Lives starts at 3, so at first IsLevelStarted alone decides.
        c.AddState(
            {"Run",
             "bob",
             1,
             "SpeedFactor",
             {{"IsLevelStarted", ConditionMode::If, 0}, {"Lives", ConditionMode::Greater, 0}}});
        c.AddState({"Idle", "", 1, "", {}});
        root.SetActive(true);
        return c;
    }
    // Points at the body of the latest runner; a second MakeRunner call moves it on, and it
    // dangles once that runner is destroyed.
    Transform* bodyTransform = nullptr;
};

TEST_F(AnimationControllerTest, ParametersStartAtTheirDefaultsAndKeepTheirTypes) {
    AnimationController& c = MakeRunner();
    EXPECT_TRUE(c.HasParameter("SpeedFactor"));
    EXPECT_FALSE(c.HasParameter("speedfactor"));
    EXPECT_FLOAT_EQ(c.GetFloat("SpeedFactor"), 1);
    EXPECT_TRUE(c.GetBool("IsGrounded"));
    EXPECT_FALSE(c.GetBool("IsLevelStarted"));
    EXPECT_EQ(c.GetInteger("Lives"), 3);
    c.SetFloat("SpeedFactor", 2.5f);
    c.SetBool("IsGrounded", false);
    c.SetInteger("Lives", 1);
    c.SetTrigger("Jump");
    EXPECT_FLOAT_EQ(c.GetFloat("SpeedFactor"), 2.5f);
    EXPECT_FALSE(c.GetBool("IsGrounded"));
    EXPECT_EQ(c.GetInteger("Lives"), 1);
    EXPECT_TRUE(c.GetBool("Jump")) << "a trigger reads as a bool";
    c.ResetTrigger("Jump");
    EXPECT_FALSE(c.GetBool("Jump"));

    struct Misuse {
        std::function<void()> call;
        const char* message;
    };
    // Each wrong use is reported and has no other effect: a setter leaves the value alone and a
    // getter returns the zero of its type, so GetFloat on Lives gives 0 and not 3.
    const Misuse misuses[] = {
        {[&] { c.SetFloat("Missing", 1); }, "SetFloat of unknown parameter 'Missing'"},
        {[&] { EXPECT_FALSE(c.GetBool("Missing")); }, "GetBool of unknown parameter 'Missing'"},
        {[&] { c.SetBool("SpeedFactor", true); },
         "SetBool of parameter 'SpeedFactor', which is a float"},
        {[&] { EXPECT_EQ(c.GetFloat("Lives"), 0.0f); },
         "GetFloat of parameter 'Lives', which is an int"},
        {[&] { c.SetBool("Jump", true); }, "SetBool of parameter 'Jump', which is a trigger"},
    };
    for (const Misuse& m : misuses) {
        LogCapture log;
        m.call();
        EXPECT_TRUE(log.Contains(m.message)) << m.message;
    }
    EXPECT_FLOAT_EQ(c.GetFloat("SpeedFactor"), 2.5f) << "misuse changed nothing";
}

TEST_F(AnimationControllerTest, ConditionsPickTheStateAndClipsDriveTheTransforms) {
    AnimationController& c = MakeRunner();
    c.Advance(0.1f);
    EXPECT_EQ(c.CurrentStateName(), "Idle");
    EXPECT_FLOAT_EQ(bodyTransform->LocalPosition().y, 2) << "idle holds the rest pose";

    c.SetBool("IsLevelStarted", true);
    // The state is chosen before the time is added: this step enters Run and already spends its
    // 0.25 seconds there, half way up the first slope, which gives 0.5.
    c.Advance(0.25f);
    EXPECT_EQ(c.CurrentStateName(), "Run");
    EXPECT_FLOAT_EQ(c.StateTime(), 0.25f) << "a state entered starts from 0";
    EXPECT_FLOAT_EQ(bodyTransform->LocalPosition().y, 0.5f);
    // The speed parameter scales the clip: two seconds of clip per second.
    c.SetFloat("SpeedFactor", 2);
    // 0.25 + 0.5 x 2 = 1.25. The clip lasts one second, so the normalized time is also 1.25 and
    // the curve is read at 0.25, where it is 0.5 again.
    c.Advance(0.5f);
    EXPECT_FLOAT_EQ(c.StateTime(), 1.25f);
    EXPECT_FLOAT_EQ(c.NormalizedTime(), 1.25f);
    EXPECT_NEAR(bodyTransform->LocalPosition().y, 0.5f, 1e-5) << "the loop wrapped";
    // Any failing condition leaves the state.
    c.SetInteger("Lives", 0);
    c.Advance(0.1f);
    EXPECT_EQ(c.CurrentStateName(), "Idle");
    EXPECT_FLOAT_EQ(bodyTransform->LocalPosition().y, 2) << "back to the rest pose";

    // A trigger brings its state in once and is spent; a one-shot clip holds its end.
    c.SetTrigger("Jump");
    c.Advance(0.25f);
    EXPECT_EQ(c.CurrentStateName(), "Jump");
    EXPECT_FALSE(c.GetBool("Jump"));
    EXPECT_FLOAT_EQ(bodyTransform->LocalScale().y, 1.5f);
    // The trigger was spent on entry, so Jump no longer qualifies and is left after 0.25 of its
    // clip's 0.5 seconds; the clip's end is not waited for.
    c.Advance(0.1f);
    EXPECT_EQ(c.CurrentStateName(), "Idle");
    EXPECT_FLOAT_EQ(bodyTransform->LocalScale().y, 1);

    // Without automatic selection only Play changes the state.
    c.SetAutomatic(false);
    // The second argument is a start in clip lengths: 2 x 0.5 seconds puts the state at 1. One
    // second at speed 0.5 adds 0.5, which makes 1.5, well past the last key at 0.5.
    ASSERT_TRUE(c.Play("Jump", 2.0f));
    c.SetSpeed(0.5f);
    c.Advance(1);
    EXPECT_EQ(c.CurrentStateName(), "Jump");
    EXPECT_FLOAT_EQ(c.StateTime(), 1.5f);
    EXPECT_FLOAT_EQ(bodyTransform->LocalScale().y, 2) << "held at the end";
    LogCapture log;
    EXPECT_FALSE(c.Play("Fly"));
    EXPECT_TRUE(log.Contains("no state 'Fly'"));
}

// A swing whose size follows a weight parameter, and states that blend into each other.
TEST_F(AnimationControllerTest, WeightScalesTheMotionAndTransitionsBlendFromTheShownPose) {
    SceneObject& root = ActiveScene().CreateObject("girl");
    SceneObject& arm = ActiveScene().CreateObject("Arm", &root.GetTransform());
    arm.GetTransform().SetLocalEulerAngles({0, 0, 10});
    arm.GetTransform().SetLocalPosition({0, 1, 0});
    Transform& t = arm.GetTransform();
    root.SetActive(false);
    auto& c = root.AddComponent<AnimationController>();
    c.AddParameter({"Reach", P::Float, 0, 0, false});
    c.AddParameter({"IsCatching", P::Bool, 0, 0, false});
    ProceduralClip swing{"swing", false, {}};
    // Constant curves: the time inside the clip does not matter, so only weight and blend shape
    // the results.
    swing.tracks.push_back({"Arm", AnimatedProperty::RotationZ, Curve::Line(0, 90, 1, 90)});
    c.AddClip(swing);
    ProceduralClip lower{"lower", false, {}};
    lower.tracks.push_back({"Arm", AnimatedProperty::RotationZ, Curve::Line(0, 350, 1, 350)});
    lower.tracks.push_back({"Arm", AnimatedProperty::PositionY, Curve::Line(0, 3, 1, 3)});
    c.AddClip(lower);
    c.AddState({"Catch", "swing", 1, "", {{"IsCatching", ConditionMode::If, 0}}, 0.5f, "Reach"});
    c.AddState({"Idle", "lower", 1, "", {}, 0.5f, ""});
    root.SetActive(true);

    // The first state after a restart shows at once, without a blend.
    c.Advance(0.1f);
    EXPECT_NEAR(t.LocalPosition().y, 3, 1e-4f);

    // Weight 0..1 scales the offset from the rest pose (10 degrees); outside it is clamped.
    c.SetBool("IsCatching", true);
    struct Case {
        float weight, angle;
    };
    // Angle = 10 + (90 - 10) x weight, with the weight held to 0..1: 0.5 gives 50, and 4 gives the
    // same 90 as 1.
    for (Case w : {Case{0.5f, 50}, Case{1, 90}, Case{0, 10}, Case{4, 90}, Case{-1, 10}}) {
        c.SetFloat("Reach", w.weight);
        c.Advance(1);  // past the transition
        EXPECT_NEAR(t.LocalEulerAngles().z, w.angle, 1e-3f) << w.weight;
        EXPECT_NEAR(t.LocalPosition().y, 1, 1e-4f) << "what the clip does not drive rests";
    }

    // A rest angle set as -10 reads back as 350: half of a swing to 90 goes through 0.
    c.SetEnabled(false);
    arm.GetTransform().SetLocalEulerAngles({0, 0, -10});
    c.SetEnabled(true);
    c.SetBool("IsCatching", true);
    c.SetFloat("Reach", 0.5f);
    c.Advance(1);
    EXPECT_NEAR(t.LocalEulerAngles().z, 40, 1e-3f);
    c.SetEnabled(false);
    arm.GetTransform().SetLocalEulerAngles({0, 0, 10});
    c.SetEnabled(true);
    c.SetBool("IsCatching", true);
    c.Advance(1);
    EXPECT_NEAR(t.LocalEulerAngles().z, 10, 1e-3f) << "weight 0 by default";

    // Leaving blends from 10 degrees towards 350 the short way (through 0), and from y 1 to 3.
    c.SetBool("IsCatching", false);
    c.Advance(0.25f);
    EXPECT_EQ(c.CurrentStateName(), "Idle");
    EXPECT_NEAR(t.LocalEulerAngles().z, 0, 1e-3f);
    EXPECT_NEAR(t.LocalPosition().y, 2, 1e-4f);
    // Changing state mid-blend starts the next blend from the half-way pose.
    c.SetFloat("Reach", 1);
    c.SetBool("IsCatching", true);
    // Half way from the shown 0 to 90 is 45, and from y 2 to 1 is 1.5. A blend that started from
    // Idle's full pose, 350 and 3, would read 40 and 2 here.
    c.Advance(0.25f);
    EXPECT_NEAR(t.LocalEulerAngles().z, 45, 1e-3f);
    EXPECT_NEAR(t.LocalPosition().y, 1.5f, 1e-4f);
    c.Advance(0.25f);
    EXPECT_NEAR(t.LocalEulerAngles().z, 90, 1e-3f);
    EXPECT_NEAR(t.LocalPosition().y, 1, 1e-4f);
}

TEST_F(AnimationControllerTest, DisablingAndEnablingRestartsIt) {
    for (bool viaObject : {false, true}) {
        SCOPED_TRACE(viaObject ? "object deactivated" : "component disabled");
        AnimationController& c = MakeRunner();
        c.SetBool("IsLevelStarted", true);
        c.SetFloat("SpeedFactor", 3);
        // 0.125 x 3 = 0.375 seconds into the clip puts y at 0.75, away from the rest value 2, so
        // the later check for 2 proves the pose was put back.
        c.Advance(0.125f);
        ASSERT_EQ(c.CurrentStateName(), "Run");
        ASSERT_NE(bodyTransform->LocalPosition().y, 2);

        if (viaObject) {
            c.Owner().SetActive(false);
        } else {
            c.SetEnabled(false);
        }
        EXPECT_FLOAT_EQ(bodyTransform->LocalPosition().y, 2) << "left in its rest pose";
        EXPECT_EQ(AnimationSystem::Instance().ControllerCount(), 0u);
        if (viaObject) {
            c.Owner().SetActive(true);
        } else {
            c.SetEnabled(true);
        }
        // Enabling picks no state by itself; the first Advance afterwards does.
        EXPECT_EQ(c.CurrentState(), nullptr);
        EXPECT_EQ(c.StateTime(), 0.0f);
        EXPECT_FLOAT_EQ(c.GetFloat("SpeedFactor"), 1);
        EXPECT_FALSE(c.GetBool("IsLevelStarted"));
        c.Advance(0.1f);
        EXPECT_EQ(c.CurrentStateName(), "Idle");
        // Removes this runner so that the second pass, which expects no registered controllers,
        // does not find the first one still enabled.
        DestroyImmediate(c.Owner());
    }

    // Keeping the state: nothing is reset.
    AnimationController& kept = MakeRunner();
    kept.SetKeepStateOnDisable(true);
    kept.SetBool("IsLevelStarted", true);
    kept.Advance(0.25f);
    kept.SetEnabled(false);
    // The kept state shows its pose without another Advance: 0.25 seconds of bob is y 0.5.
    kept.SetEnabled(true);
    EXPECT_TRUE(kept.GetBool("IsLevelStarted"));
    EXPECT_FLOAT_EQ(kept.StateTime(), 0.25f);
    EXPECT_FLOAT_EQ(bodyTransform->LocalPosition().y, 0.5f);
}

TEST_F(AnimationControllerTest, TheLoopAdvancesControllersWithScaledOrRealTime) {
    PlayerLoop::AddSystem(AnimationSystem::Instance());
    AnimationController& scaled = MakeRunner();
    AnimationController& unscaled = MakeRunner();
    unscaled.SetUnscaledTime(true);
    Time::SetTimeScale(0.5f);
    // Four ticks make 0.5 real seconds; the time scale halves that for the first runner only.
    for (int i = 0; i < 4; ++i) {
        PlayerLoop::Tick(0.125f);
    }
    // The time scale and the list of systems are shared by the whole program, so both are put back
    // before the checks.
    Time::SetTimeScale(1);
    PlayerLoop::RemoveSystem(AnimationSystem::Instance());
    EXPECT_FLOAT_EQ(scaled.StateTime(), 0.25f);
    EXPECT_FLOAT_EQ(unscaled.StateTime(), 0.5f);
}

TEST_F(AnimationControllerTest, ParametersClipsAndStatesLoadFromTemplates) {
    // The template names its component by a type string, so the type has to be registered before
    // the tree is built.
    RegisterAnimationTypes();
    YAML::Node node;
    ASSERT_TRUE(Yaml::Parse(R"(
name: Girl
components:
  - type: Engine.AnimationController
    fields:
      speed: 2
      parameters:
        - {name: IsCatching, type: 2, defaultBool: false}
        - {name: Mood, type: 0, defaultFloat: 0.5}
      clips:
        - name: wave
          loop: true
          tracks:
            - path: Arm
              property: 5
              curve: {keys: [{time: 0, value: 0}, {time: 1, value: 90}], interpolation: 1}
      states:
        - name: Catching
          clip: wave
          conditions: [{parameter: IsCatching, mode: 0}]
        - name: Idle
children:
  - name: Arm
)",
                            node));
    ReadOptions options;
    options.strict = true;
    SceneObject* tree = Templates::Build(node, options);
    ASSERT_NE(tree, nullptr);
    SceneObject& girl = Instantiate(*tree);
    auto& c = *girl.GetComponent<AnimationController>();
    EXPECT_FLOAT_EQ(c.GetFloat("Mood"), 0.5f);
    EXPECT_FALSE(c.GetBool("IsCatching"));
    c.SetBool("IsCatching", true);
    // The template's speed 2 turns 0.25 seconds into 0.5, half way up the 0 to 90 curve: 45
    // degrees.
    c.Advance(0.25f);
    EXPECT_EQ(c.CurrentStateName(), "Catching");
    EXPECT_NEAR(girl.GetTransform().Child(0)->LocalEulerAngles().z, 45, 1e-3);
}

}  // namespace
}  // namespace engine
