/*
 * Checks the movement, tweening, pausing and clicking of nodes and buttons by stepping a scene
 * through frames of fixed length. Tween calls on a node add to an open sequence, Sequence closes
 * it and returns a handle, and the node keeps a list of its sequences, which stopping and
 * deactivating empty. Run advances the frame and the tweens together, and the tests compare
 * positions with what the elapsed time should give. Clicks and the hooks to higher layers are
 * invoked directly, without going through input.
 */
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/layers.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_filter.h"
#include "engine/tween/tween_system.h"
#include "engine/ui/rect_transform.h"
#include "entities/button.h"
#include "entities/entity_hooks.h"
#include "entities/node.h"
#include "support/scene_fixture.h"

namespace Quoriel::Entities {
namespace {

class EntityTest : public engine::testing::SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        engine::Tweens::Clear();
        engine::Tweens::Init();
        // Linear easing makes progress proportional to time, which the expected values below rely
        // on: 0.4 s of a 1 s move from 0 to 10 gives 4.
        engine::Tweens::SetDefaultEase(engine::Ease::Linear);
    }
    void TearDown() override {
        SceneTest::TearDown();
        engine::Tweens::Clear();
    }
    Node& MakeNode(const char* name = "node") {
        return ActiveScene().CreateObject(name).AddComponent<Node>();
    }
    // Frames with tweens, as the player loop runs them.
    void Run(int frames, float dt = 0.1f) {
        // Frame comes first because it sets the delta times the tweens are then advanced by. At
        // the default step, Run(5) is half a second.
        for (int i = 0; i < frames; ++i) {
            Frame(dt);
            engine::Tweens::Update(engine::Time::DeltaTime(), engine::Time::UnscaledDeltaTime());
        }
    }
};

TEST_F(EntityTest, LerpsClampTheirFactorAndRotationsTakeTheShortestWay) {
    Node& n = MakeNode();
    n.SetPosition(1, 2, 3);
    n.LerpPosition({4, 5, 6}, 1.5f);
    EXPECT_EQ(n.GetPosition(), glm::vec3(4, 5, 6));
    n.LerpPosition({10, 10, 10}, -1.0f);
    EXPECT_EQ(n.GetPosition(), glm::vec3(4, 5, 6));
    // One factor per axis, each clamped by itself: x goes halfway from 4 to 6, y takes 2 as 1 and
    // lands on 5, z takes 0 and stays at 6.
    n.LerpPosition({6, 5, 4}, glm::vec3(0.5f, 2.0f, 0.0f));
    EXPECT_EQ(n.GetPosition(), glm::vec3(5, 5, 6));

    struct Case {
        float from, target, factor, expected;
    };
    // From 350 to 10 the short way is 20 degrees up through 360, so half of it reads 0, not 180. A
    // factor of 3 counts as 1 and stops at 60.
    for (Case c : {Case{350, 10, 0.5f, 0}, Case{10, 350, 0.5f, 0}, Case{0, 270, 1.0f, 270},
                   Case{90, 270, 0.5f, 180}, Case{30, 60, 3.0f, 60}}) {
        n.SetRotation(0, 0, c.from);
        n.LerpRotationZ(c.target, c.factor);
        EXPECT_NEAR(n.GetRotationZ(), c.expected, 1e-3f) << c.from << " -> " << c.target;
    }
    // Local Euler angles with one factor are plain linear, no wrap-around.
    n.SetLocalRotation(0, 0, 350);
    // Here (350 + 10) / 2 gives 180, where the shortest way would give 0.
    n.LerpLocalRotation(glm::vec3(0, 0, 10), 0.5f);
    EXPECT_NEAR(n.GetLocalRotationZ(), 180.0f, 1e-3f);
}

TEST_F(EntityTest, UIObjectsPlaceThemselvesByTheAnchoredPosition) {
    Node& parent = MakeNode("canvas");
    parent.SetPosition(100, 0, 0);
    engine::SceneObject& o = ActiveScene().CreateObject("button", &parent.GetTransform());
    auto& rect = o.AddComponent<engine::RectTransform>();
    Node& n = o.AddComponent<Node>();
    const glm::vec3 world = o.GetTransform().Position();
    n.SetPosition(5, 6, 7);
    EXPECT_EQ(rect.AnchoredPosition(), glm::vec3(5, 6, 7));
    EXPECT_EQ(n.GetPosition(), glm::vec3(5, 6, 7));
    EXPECT_EQ(o.GetTransform().Position(), world) << "the transform is left to the layout";
}

TEST_F(EntityTest, TweenCallsBuildOneSequenceUntilItIsClosed) {
    Node& n = MakeNode();
    std::vector<std::string> steps;
    // The steps run one after another: the move from 0 to 0.5 s, the scale from 0.5 to 1 s, then
    // the callback, which therefore sees the finished scale.
    engine::Sequence first =
        n.Sequence({n.Move(0.5f, 1, 0, 0), n.Scale(0.5f, 2.0f),
                    n.Finish([&] { steps.push_back("done:" + std::to_string(n.GetScaleX())); })});
    n.Move(0.5f, 1, 1, 0);
    ASSERT_EQ(n.GetTweens().size(), 2u) << "a call after Sequence opens a second sequence";
    EXPECT_EQ(n.GetTweens()[0], first);
    Run(5);
    EXPECT_NEAR(n.GetPositionX(), 1.0f, 1e-4f) << "the move ran first";
    EXPECT_NEAR(n.GetScaleX(), 1.0f, 1e-4f) << "the scale waits for it";
    Run(6);
    EXPECT_NEAR(n.GetScaleX(), 2.0f, 1e-4f);
    EXPECT_EQ(steps, std::vector<std::string>{"done:2.000000"});
}

TEST_F(EntityTest, StopTweensSparesAButtonAnimationUnlessReset) {
    Node& n = MakeNode();
    engine::Sequence press =
        n.Sequence({n.Scale(1.0f, 2.0f), n.Name(Tweener::buttonAnimationName)});
    engine::Sequence other = n.Sequence({n.Move(1.0f, 5, 0, 0)});
    Run(1);
    n.StopTweens(false, false);
    EXPECT_TRUE(press.IsPlaying()) << "kept playing";
    EXPECT_FALSE(other.IsActive());
    EXPECT_TRUE(n.GetTweens().empty()) << "but no longer tracked";

    engine::Sequence again =
        n.Sequence({n.Scale(1.0f, 3.0f), n.Name(Tweener::buttonAnimationName)});
    Run(1);
    // After two frames press still has most of its second left, so it ends by the reset and not by
    // running out. It had already left the list, so the list alone could not have found it.
    n.StopTweens(true, false);
    EXPECT_FALSE(again.IsActive());
    EXPECT_FALSE(press.IsActive()) << "reset kills every tween aimed at the entity";
}

// Sequences that have ended leave the list before it grows, so it stays as long as the most that
// ran at once; stopping more sequences than a tweener keeps in place stops every one.
TEST_F(EntityTest, EndedSequencesLeaveTheListAndStoppingManyStopsThemAll) {
    Node& n = MakeNode();
    for (int i = 0; i < 40; ++i) {
        n.Sequence({n.Move(0.1f, static_cast<float>(i), 0, 0)});
        // Two frames outlast the 0.1 s move, so each sequence has ended before the next is made
        // and the list need not grow with the 40 rounds.
        Run(2);
    }
    EXPECT_LE(n.GetTweens().size(), 8u);
    std::vector<engine::Sequence> running;
    for (int i = 0; i < 20; ++i) {
        running.push_back(n.Sequence({n.Scale(5.0f, 2.0f)}));
    }
    n.StopTweens(false, false);
    for (const engine::Sequence& s : running) {
        EXPECT_FALSE(s.IsActive());
    }
    EXPECT_TRUE(n.GetTweens().empty());
}

// A click runs the listeners there were when it began: one added or all removed meanwhile
// change the next click only, and a click inside a click runs its own round.
TEST_F(EntityTest, AButtonEventRunsTheListenersItStartedWith) {
    ButtonEvent event;
    std::vector<std::string> heard;
    bool nested = false;
    event.AddListener([&] {
        heard.push_back("first");
        if (!nested) {
            // Set before the nested call; otherwise each first listener would start another round
            // without end.
            nested = true;
            event.Invoke();
        }
    });
    event.AddListener([&] {
        heard.push_back("second");
        // This removes the listener that is running, which then goes on to use its captures, so
        // the round must keep its listeners alive until it ends.
        event.RemoveAllListeners();
        event.AddListener([&] { heard.push_back("late"); });
    });
    event.Invoke();
    // The inner round runs both listeners before the outer one reaches its second. By then the
    // list has been replaced by late, but the outer round still runs second, which clears the list
    // and adds late again, so one late remains.
    EXPECT_EQ(heard, (std::vector<std::string>{"first", "first", "second", "second"}));
    heard.clear();
    event.Invoke();
    EXPECT_EQ(heard, std::vector<std::string>{"late"});
    EXPECT_EQ(event.Count(), 1u);
}

class ClickCounter : public engine::Component {
    FLOSS_OBJECT(ClickCounter, engine::Component, "Tests.ClickCounter")

public:
    void Count() { ++count; }
    int count = 0;
};

// A component wired to a click hears each one while it exists; once it is gone the button's
// click does nothing rather than reach a destroyed component.
TEST_F(EntityTest, AClickReachesItsTargetOnlyWhileTheTargetExists) {
    Button& button = ActiveScene().CreateObject("button").AddComponent<Button>();
    engine::SceneObject& holder = ActiveScene().CreateObject("holder");
    ClickCounter& counter = holder.AddComponent<ClickCounter>();
    button.CallOnClick(counter, &ClickCounter::Count);
    button.pointerClick.Invoke();
    button.pointerClick.Invoke();
    EXPECT_EQ(counter.count, 2);
    engine::Weak<ClickCounter> weak(&counter);
    ActiveScene().DestroyImmediate(holder);
    ASSERT_EQ(weak.Get(), nullptr);
    button.pointerClick.Invoke();  // nothing to reach
    // The listener stays registered after its target is gone; it just finds nothing to call.
    EXPECT_EQ(button.pointerClick.Count(), 1u);
}

TEST_F(EntityTest, DeactivationStopsAMoveWhereItStands) {
    Node& n = MakeNode();
    n.Sequence({n.Move(1.0f, 10, 0, 0)});
    Run(4);
    const float x = n.GetPositionX();
    EXPECT_NEAR(x, 4.0f, 1e-3f);
    n.Deactivate();
    Run(10);
    EXPECT_EQ(n.GetPositionX(), x);
    EXPECT_TRUE(n.GetTweens().empty());
}

TEST_F(EntityTest, PauseTwiceThenResumeOnceResumesTheWholeSubtree) {
    Node& parent = MakeNode("parent");
    engine::SceneObject& child = ActiveScene().CreateObject("child", &parent.GetTransform());
    Node& c = child.AddComponent<Node>();
    parent.Sequence({parent.Move(1.0f, 10, 0, 0)});
    c.Sequence({c.MoveLocal(1.0f, 0, 10, 0)});
    Run(2);
    parent.Pause();
    // Pausing is a flag and not a count, so the second call asks for no second Resume.
    parent.Pause();
    EXPECT_TRUE(c.IsPaused());
    // The child is compared in local space, so the parent's own movement does not count as the
    // child's.
    const glm::vec3 p = parent.GetPosition(), q = c.GetLocalPosition();
    Run(3);
    EXPECT_EQ(parent.GetPosition(), p);
    EXPECT_EQ(c.GetLocalPosition(), q);
    parent.Resume();
    EXPECT_FALSE(c.IsPaused());
    Run(3);
    EXPECT_GT(parent.GetPositionX(), p.x);
    EXPECT_GT(c.GetLocalPosition().y, q.y);
    // Activation clears the pause flag.
    parent.Pause();
    parent.Deactivate();
    parent.Activate();
    EXPECT_FALSE(parent.IsPaused());
}

TEST_F(EntityTest, SequencesOnTheUILayerIgnoreTheTimeScale) {
    Node& n = MakeNode();
    n.Owner().SetLayer(engine::Layers::UI);
    n.Sequence({n.Move(1.0f, 10, 0, 0)});
    // Scaled time now stands still while unscaled time adds 0.1 s a frame, so six frames take the
    // move to 6.
    engine::Time::SetTimeScale(0.0f);
    Run(6);
    engine::Time::SetTimeScale(1.0f);
    EXPECT_NEAR(n.GetPositionX(), 6.0f, 1e-3f);
}

TEST_F(EntityTest, DelaysCallbacksAndNames) {
    Node& n = MakeNode();
    std::vector<int> order;
    engine::Sequence s = n.Sequence({n.Delay(0.3f, [&] { order.push_back(1); }),
                                     n.Finish([&] { order.push_back(2); }), n.Name("intro")});
    EXPECT_EQ(n.GetTween("intro"), s);
    // Two frames make 0.2 s, short of the 0.3 s delay; two more make 0.4 s, and both callbacks
    // have run in the order they were listed.
    Run(2);
    EXPECT_TRUE(order.empty());
    Run(2);
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
    EXPECT_FALSE(n.GetTween("intro")) << "a finished sequence is not playing";
}

// The entity base reaches the frame, the catalogues and the pools only through the hooks the
// layers above install; without them each call is an absent service, and with them it reaches
// whatever was installed.
TEST_F(EntityTest, TheLayersAboveAreReachedThroughTheirHooksOrNotAtAll) {
    EntityHooks::Clear();
    Node& n = MakeNode();
    auto& filter = n.Owner().AddComponent<engine::MeshFilter>();
    auto box = engine::Mesh::CreateBox();
    filter.SetSharedMesh(box.get());
    Button& b = ActiveScene().CreateObject("button").AddComponent<Button>();
    engine::PointerEventData data;

    n.Subscribe();
    n.Unsubscribe();
    n.SetMaterial("any");
    n.SetMesh("any");
    EXPECT_EQ(filter.SharedMesh(), nullptr);  // as for a mesh the catalogue does not have
    b.OnPointerDown(data);
    b.OnPointerUp(data);
    b.OnPointerClick(data);

    std::vector<std::string> calls;
    EntityHooks::subscribe.Replace(
        [&](Node& node) { calls.push_back("subscribe " + node.GetName()); });
    EntityHooks::unsubscribe.Replace(
        [&](Node& node) { calls.push_back("unsubscribe " + node.GetName()); });
    EntityHooks::buttonEvent.Replace([&](EntityHooks::ButtonEvent event) {
        // The number is the enum's value: 0 for down, 1 for up and 2 for click, as the last check
        // expects.
        calls.push_back("button " + std::to_string(static_cast<int>(event)));
    });
    EntityHooks::meshByName.Replace([&](std::string_view name) {
        calls.push_back("mesh " + std::string(name));
        return box.get();
    });
    n.Subscribe();
    n.Unsubscribe();
    n.SetMesh("box");
    EXPECT_EQ(filter.SharedMesh(), box.get());
    b.OnPointerDown(data);
    b.OnPointerUp(data);
    b.OnPointerClick(data);
    // The hooks are static and hold references to calls and box, so they must go before those
    // locals do.
    EntityHooks::Clear();
    EXPECT_EQ(calls, (std::vector<std::string>{"subscribe node", "unsubscribe node", "mesh box",
                                               "button 0", "button 1", "button 2"}));
}

}  // namespace
}  // namespace Quoriel::Entities
