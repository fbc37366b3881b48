/*
 * Checks when the scene calls component hooks, how destruction and errors affect them, and how
 * components are looked up in the tree. Recorders write "label:hook" entries through a static
 * pointer into the fixture's journal; a test changes the scene, runs a frame and takes the journal
 * to compare the exact order. Because taking empties it, each comparison covers only what happened
 * since the last one. Small components that spawn, throw or hide their overrides supply the
 * special cases.
 */
#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "support/scene_fixture.h"

namespace engine {
namespace {

using testing::Recorder;

class SceneHooksTest : public testing::SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        Recorder::journal = &journal;
    }
    // The base teardown runs first, so hooks it may set off still find the journal. The static
    // pointer is cleared afterwards because the vector dies with the fixture.
    void TearDown() override {
        SceneTest::TearDown();
        Recorder::journal = nullptr;
    }
    Recorder& AddRecorder(SceneObject& o, const std::string& label) {
        auto& r = o.AddComponent<Recorder>();
        // AddComponent has already run the creation hooks on an active object, which therefore say
        // "r". On an inactive object they wait, and later say the label given here.
        r.label = label;
        return r;
    }
    std::vector<std::string> Take() { return std::exchange(journal, {}); }
    std::vector<std::string> journal;
};

using Lines = std::vector<std::string>;

// A component that adds another during its frame hook.
struct Spawner : Component {
    FLOSS_OBJECT(Spawner, Component, "Tests.Spawner")
public:
    void OnFrame() override {
        // Without this guard each frame would add another recorder, and the second frame's
        // expected list would no longer hold.
        if (!spawned) {
            spawned = true;
            auto& r = Scene::Active().CreateObject("late").AddComponent<Recorder>();
            r.label = "n";
        }
    }
    bool spawned = false;
};

struct Faulty : Component {
    FLOSS_OBJECT(Faulty, Component, "Tests.Faulty")
public:
    void OnFrame() override { throw std::runtime_error("boom"); }
};

TEST_F(SceneHooksTest, HooksRunInTheDocumentedOrder) {
    SceneObject& o = ActiveScene().CreateObject("a");
    // The label is set after the creation hooks ran, so they are recorded with the default one.
    AddRecorder(o, "a");
    EXPECT_EQ(Take(), (Lines{"r:created", "r:enabled"}));
    Frame();
    EXPECT_EQ(Take(), (Lines{"a:first", "a:frame", "a:late"}));
    Frame();
    EXPECT_EQ(Take(), (Lines{"a:frame", "a:late"}));
    o.SetActive(false);
    Frame();
    EXPECT_EQ(Take(), (Lines{"a:disabled"}));
    o.SetActive(true);
    Destroy(o);
    EXPECT_TRUE(Object::IsAlive(o.Id())) << "deferred destruction waits for the end of the frame";
    EXPECT_TRUE(o.IsBeingDestroyed());
    Weak<SceneObject> weak(o);
    Frame();
    // The object still gets its whole last frame before it is disabled and destroyed. There is no
    // second "a:first", since that hook ran before the deactivation and is not repeated.
    EXPECT_EQ(Take(), (Lines{"a:enabled", "a:frame", "a:late", "a:disabled", "a:destroyed"}));
    EXPECT_FALSE(weak);
}

TEST_F(SceneHooksTest, InactiveObjectsWaitForTheirFirstActivation) {
    SceneObject& parent = ActiveScene().CreateObject("parent");
    SceneObject& child = ActiveScene().CreateObject("child", &parent.GetTransform());
    parent.SetActive(false);
    AddRecorder(child, "c");
    EXPECT_TRUE(Take().empty());
    EXPECT_TRUE(child.ActiveSelf());
    EXPECT_FALSE(child.ActiveInHierarchy());
    Frame();
    EXPECT_TRUE(Take().empty());
    parent.SetActive(true);
    EXPECT_EQ(Take(), (Lines{"c:created", "c:enabled"}));
    // Disabling the component alone keeps the object active but stops its frames.
    child.GetComponent<Recorder>()->SetEnabled(false);
    Frame();
    EXPECT_EQ(Take(), (Lines{"c:disabled"}));
    child.GetComponent<Recorder>()->SetEnabled(true);
    Frame();
    // The component was disabled before any frame reached it, so its first-frame hook was still
    // owed and comes only now.
    EXPECT_EQ(Take(), (Lines{"c:enabled", "c:first", "c:frame", "c:late"}));
}

TEST_F(SceneHooksTest, ObjectsUpdateInCreationOrderAndNewcomersStartNextFrame) {
    SceneObject& a = ActiveScene().CreateObject("a");
    SceneObject& b = ActiveScene().CreateObject("b");
    // Added in the opposite order to the objects' creation, which tells two orders apart: the
    // first-frame hooks follow the adding (b, a), the frame hooks follow the objects (a, b).
    AddRecorder(b, "b");
    AddRecorder(a, "a");
    Take();

    a.AddComponent<Spawner>();
    Frame();
    // The spawner sits on a, so the newcomer is created and enabled between the frame hooks of a
    // and b, yet gets no frame or late hook of its own until the next frame.
    EXPECT_EQ(Take(), (Lines{"b:first", "a:first", "a:frame", "r:created", "r:enabled", "b:frame",
                             "a:late", "b:late"}));
    Frame();
    EXPECT_EQ(Take(),
              (Lines{"n:first", "a:frame", "b:frame", "n:frame", "a:late", "b:late", "n:late"}));
}

TEST_F(SceneHooksTest, DestroyingAParentTakesItsChildrenAndOnlyCreatedComponentsHearIt) {
    SceneObject& parent = ActiveScene().CreateObject("parent");
    SceneObject& child = ActiveScene().CreateObject("child", &parent.GetTransform());
    SceneObject& sleeper = ActiveScene().CreateObject("sleeper", &parent.GetTransform());
    sleeper.SetActive(false);
    AddRecorder(parent, "p");
    AddRecorder(child, "c");
    AddRecorder(sleeper, "s");  // never active: never created
    Take();
    Weak<SceneObject> weakChild(child);
    Weak<Recorder> weakComponent(child.GetComponent<Recorder>());
    DestroyImmediate(parent);
    // Disabling goes through the whole tree before the first destroyed hook, parent before child
    // in both rounds. The sleeper's recorder was never created, so it hears neither.
    EXPECT_EQ(Take(), (Lines{"p:disabled", "c:disabled", "p:destroyed", "c:destroyed"}));
    EXPECT_FALSE(weakChild);
    EXPECT_FALSE(weakComponent);
    EXPECT_EQ(ActiveScene().ObjectCount(), 0u);
    EXPECT_TRUE(ActiveScene().Roots().empty());
}

TEST_F(SceneHooksTest, DestroyingAComponentLeavesTheObject) {
    SceneObject& o = ActiveScene().CreateObject("o");
    Recorder& r = AddRecorder(o, "x");
    Take();
    Destroy(r);
    // Until the frame ends, a component marked for destruction can still be found and, as the
    // journal below shows, still runs.
    EXPECT_EQ(o.GetComponent<Recorder>(), &r);
    Frame();
    EXPECT_EQ(Take(), (Lines{"x:first", "x:frame", "x:late", "x:disabled", "x:destroyed"}));
    EXPECT_EQ(o.GetComponent<Recorder>(), nullptr);
    EXPECT_EQ(o.ComponentCount(), 0u);
    EXPECT_TRUE(Object::IsAlive(o.Id()));
}

TEST_F(SceneHooksTest, AnErrorInAHookIsReportedAndTheFrameGoesOn) {
    SceneObject& o = ActiveScene().CreateObject("o");
    // Added before the recorder on the same object, so the recorder's entries prove that the throw
    // did not skip the components after it.
    o.AddComponent<Faulty>();
    AddRecorder(o, "after");
    Take();
    Log::ResetUnhandledCount();
    LogCapture log;
    Frame();
    EXPECT_EQ(Log::UnhandledCount(), 1);
    EXPECT_TRUE(log.Contains("OnFrame of Faulty on 'o': boom"));
    EXPECT_EQ(Take(), (Lines{"after:first", "after:frame", "after:late"}));
    Log::ResetUnhandledCount();
}

// Component lookup over a small tree:
//   root [A]
//     a (inactive) [B]
//       a1 [A]
//     b [B]
//       b1 [A, B]
// Hooks the scene passes by must be exactly the ones a class leaves to Component: overrides
// kept private, inherited from a base, or in a class without its own type information still run.
class PrivateLate : public Component {
    FLOSS_OBJECT(PrivateLate, Component, "Tests.PrivateLate")
public:
    std::vector<std::string>* journal = nullptr;

private:
    // Access does not matter to a virtual call made through Component, so a private override must
    // be counted and run like a public one.
    void OnLateFrame() override { journal->push_back("private:late"); }
};
class InheritsLate : public PrivateLate {
    FLOSS_OBJECT(InheritsLate, PrivateLate, "Tests.InheritsLate")
};
// Without a type macro of its own, this inherits PrivateLate's static type, whose hooks name only
// the late frame. A scene going by that alone would pass over the two overrides below.
struct NoTypeInfo : PrivateLate {
    std::vector<std::string>* log = nullptr;

private:
    void OnFrame() override { log->push_back("untyped:frame"); }
    void OnPhysicsStep() override { log->push_back("untyped:step"); }
};
struct Idle : Component {
    FLOSS_OBJECT(Idle, Component, "Tests.Idle")
};
// One contact hook of each family, one of them private.
class ContactListener : public Component {
    FLOSS_OBJECT(ContactListener, Component, "Tests.ContactListener")
public:
    void OnCollisionExited(const Collision&) override {}

private:
    void OnTriggerStaying(Collider&) override {}
};

TEST_F(SceneHooksTest, FrameHooksReachEveryOverrideAndOnlyThose) {
    EXPECT_EQ(Idle::StaticType().FrameHooks(), 0u);
    EXPECT_EQ(PrivateLate::StaticType().FrameHooks(), uint32_t{kHookLateFrame});
    EXPECT_EQ(InheritsLate::StaticType().FrameHooks(), uint32_t{kHookLateFrame});
    // Recorder also overrides hooks for creation, enabling and the first frame, but those are not
    // part of this mask.
    EXPECT_EQ(Recorder::StaticType().FrameHooks(), uint32_t{kHookFrame | kHookLateFrame});
    // A single override is enough to set the bit of its whole family, here one for triggers and
    // one for collisions.
    EXPECT_EQ(ContactListener::StaticType().FrameHooks(), uint32_t{kHookTrigger | kHookCollision});

    SceneObject& o = ActiveScene().CreateObject("o");
    o.AddComponent<Idle>();
    AddRecorder(o, "a");
    // Adds by runtime type instead of by template, so this way of making a component is covered
    // too. The cast holds because the type passed in is InheritsLate.
    auto* byType = static_cast<InheritsLate*>(o.AddComponent(InheritsLate::StaticType()));
    byType->journal = &journal;
    auto& untyped = o.AddComponent<NoTypeInfo>();
    // Both pointers must be set before a frame runs, as the inherited late hook writes through
    // journal and the class's own hooks through log, without checking for null.
    untyped.journal = &journal;
    untyped.log = &journal;
    AddRecorder(o, "b");
    Frame(0.0f);  // every one started
    Take();
    // Running the phases by hand gives exactly one physics step, whatever time has been
    // accumulated.
    Time::BeginFrame(1.0f / 60.0f);
    ActiveScene().RunPhysicsStep();
    ActiveScene().RunFrame();
    ActiveScene().RunLateFrame();
    // Entries are grouped by phase and, within one, follow the order of adding. "private:late"
    // comes twice: from InheritsLate and from NoTypeInfo, which inherits the same override.
    EXPECT_EQ(Take(), (Lines{"untyped:step", "a:frame", "untyped:frame", "b:frame", "a:late",
                             "private:late", "private:late", "b:late"}));
}

struct LookA : Component {
    FLOSS_OBJECT(LookA, Component, "Tests.LookA")
};
struct LookB : Component {
    FLOSS_OBJECT(LookB, Component, "Tests.LookB")
};

TEST_F(SceneHooksTest, ComponentLookupWalksTheTreeDepthFirst) {
    SceneObject& root = ActiveScene().CreateObject("root");
    SceneObject& a = ActiveScene().CreateObject("a", &root.GetTransform());
    SceneObject& a1 = ActiveScene().CreateObject("a1", &a.GetTransform());
    SceneObject& b = ActiveScene().CreateObject("b", &root.GetTransform());
    SceneObject& b1 = ActiveScene().CreateObject("b1", &b.GetTransform());
    auto& rootA = root.AddComponent<LookA>();
    auto& aB = a.AddComponent<LookB>();
    auto& a1A = a1.AddComponent<LookA>();
    auto& bB = b.AddComponent<LookB>();
    auto& b1A = b1.AddComponent<LookA>();
    auto& b1B = b1.AddComponent<LookB>();
    // Switching off a also takes a1 out of the active tree, although a1 itself stays switched on.
    a.SetActive(false);

    // Depth first, the component on a comes earlier, but a is inactive, so the search goes on to b
    // unless inactive objects are asked for.
    EXPECT_EQ(root.GetComponentInChildren<LookB>(), &bB);
    EXPECT_EQ(root.GetComponentInChildren<LookB>(true), &aB);
    std::vector<LookA*> all;
    root.GetComponentsInChildren(all);
    EXPECT_EQ(all, (std::vector<LookA*>{&rootA, &b1A}));
    all.clear();
    root.GetComponentsInChildren(all, true);
    EXPECT_EQ(all, (std::vector<LookA*>{&rootA, &a1A, &b1A}));
    // The search upwards starts at the object itself, so b1 finds its own component before the one
    // on b.
    EXPECT_EQ(b1.GetComponentInParent<LookB>(), &b1B);
    EXPECT_EQ(b1.GetComponentInParent<LookA>(), &b1A);
    // b has no LookA, so the search climbs to the root.
    EXPECT_EQ(b.GetComponentInParent<LookA>(), &rootA);
    EXPECT_EQ(a1.GetComponentInParent<LookB>(), nullptr) << "inactive objects are skipped";
    EXPECT_EQ(a1.GetComponentInParent<LookB>(true), &aB);
    EXPECT_EQ(root.GetComponent(LookB::StaticType()), nullptr);
    // Asking for a base type matches derived components, and the first one added to b1 wins.
    EXPECT_EQ(b1.GetComponent(Component::StaticType()), &b1A);
    EXPECT_EQ(ActiveScene().Find("a1"), nullptr) << "Find sees active objects only";
    EXPECT_EQ(ActiveScene().Find("b1"), &b1);
}

}  // namespace
}  // namespace engine
