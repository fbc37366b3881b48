#include "engine/core/instantiate.h"

#include <gtest/gtest.h>

#include "engine/core/fields.h"
#include "support/allocation_counter.h"
#include "support/scene_fixture.h"

namespace engine {
namespace {

// A component with references to objects and components, a record and a list.
struct Link : Component {
    FLOSS_OBJECT(Link, Component, "Tests.Link")

public:
    struct Stats {
        int hits = 0;
        std::vector<float> weights;
        // A plain nested record takes part through its own VisitFields, without being a component.
        void VisitFields(FieldVisitor& v) {
            Field(v, "hits", hits);
            Field(v, "weights", weights);
        }
    };
    Weak<SceneObject> target;
    Weak<Link> peer;
    std::vector<Weak<SceneObject>> others;
    Stats stats;
    std::string seenAtCreation;

    // The base class is visited first, then the fields. seenAtCreation is left out because the
    // creation hook fills it in.
    void VisitFields(FieldVisitor& v) override {
        Super::VisitFields(v);
        Field(v, "target", target);
        Field(v, "peer", peer);
        Field(v, "others", others);
        Field(v, "stats", stats);
    }
    // Records what target pointed to when the hook ran, so a hook called before the references
    // were set would leave "(none)" or the wrong name.
    void OnObjectCreated() override { seenAtCreation = target ? target->Name() : "(none)"; }
};

// A component with nothing of its own on the heap.
struct Plain : Component {
    FLOSS_OBJECT(Plain, Component, "Tests.Plain")

public:
    int value = 0;
    Weak<SceneObject> other;
    void VisitFields(FieldVisitor& v) override {
        Super::VisitFields(v);
        Field(v, "value", value);
        Field(v, "other", other);
    }
};

using InstantiateTest = testing::SceneTest;

TEST_F(InstantiateTest, ReferencesInsideTheTemplatePointIntoTheCopy) {
    Scene& space = Scene::TemplateSpace();
    SceneObject& root = space.CreateObject("template");
    SceneObject& child = space.CreateObject("child", &root.GetTransform());
    SceneObject& grandchild = space.CreateObject("grandchild", &child.GetTransform());
    grandchild.SetActive(false);
    SceneObject& outside = ActiveScene().CreateObject("outside");
    child.GetTransform().SetLocalPosition({1, 2, 3});

    Link& rootLink = root.AddComponent<Link>();
    Link& childLink = child.AddComponent<Link>();
    rootLink.target = grandchild;
    rootLink.peer = childLink;
    rootLink.others = {child, outside, nullptr};
    rootLink.stats = {7, {0.5f, 1.5f}};
    childLink.target = root;
    childLink.peer = rootLink;
    EXPECT_TRUE(rootLink.seenAtCreation.empty()) << "template objects never run";

    SceneObject& copy = Instantiate(root);
    EXPECT_EQ(copy.Name(), "template(Clone)");
    EXPECT_EQ(&copy.GetScene(), &ActiveScene());
    ASSERT_EQ(copy.GetTransform().ChildCount(), 1u);
    SceneObject& copyChild = copy.GetTransform().Child(0)->Object();
    SceneObject& copyGrandchild = copyChild.GetTransform().Child(0)->Object();
    EXPECT_EQ(copyChild.Name(), "child");
    EXPECT_FALSE(copyGrandchild.ActiveSelf());
    EXPECT_EQ(copyChild.GetTransform().LocalPosition(), glm::vec3(1, 2, 3));

    auto* copyLink = copy.GetComponent<Link>();
    auto* copyChildLink = copyChild.GetComponent<Link>();
    ASSERT_NE(copyLink, nullptr);
    ASSERT_NE(copyChildLink, nullptr);
    EXPECT_EQ(copyLink->target.Get(), &copyGrandchild);
    EXPECT_EQ(copyLink->peer.Get(), copyChildLink);
    EXPECT_EQ(copyChildLink->target.Get(), &copy);
    EXPECT_EQ(copyChildLink->peer.Get(), copyLink);
    ASSERT_EQ(copyLink->others.size(), 3u);
    EXPECT_EQ(copyLink->others[0].Get(), &copyChild);
    EXPECT_EQ(copyLink->others[1].Get(), &outside) << "references outside stay as they are";
    EXPECT_FALSE(copyLink->others[2]);
    EXPECT_EQ(copyLink->stats.hits, 7);
    EXPECT_EQ(copyLink->stats.weights, (std::vector<float>{0.5f, 1.5f}));
    // Hooks ran after the fields were in place.
    EXPECT_EQ(copyLink->seenAtCreation, "grandchild");
    EXPECT_EQ(copyChildLink->seenAtCreation, "template(Clone)");
    // The template itself is untouched.
    EXPECT_EQ(rootLink.peer.Get(), &childLink);

    // Copying a component returns the copy's matching component.
    Link& again = Instantiate(childLink, &outside.GetTransform());
    EXPECT_EQ(again.Name(), "child(Clone)");
    EXPECT_EQ(again.target.Get(), &root) << "the child's reference to its parent points outside";
    space.DestroyImmediate(root);
}

// Once a copy of a template was destroyed, copying it again takes no fresh memory: the objects,
// the components, their lists, names longer than a string holds in itself and the copy's working
// lists all reuse what the first copy left, destroyed at once or at the frame's end.
TEST_F(InstantiateTest, ATemplateCopiedAgainAfterItsCopyWasDestroyedAllocatesNothing) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "under the address sanitizer every object takes fresh memory";
#endif
    Scene& space = Scene::TemplateSpace();
    SceneObject& root = space.CreateObject("a tree with a name past a string's own room");
    for (int i = 0; i < 3; ++i) {
        SceneObject& branch = space.CreateObject(
            i == 1 ? "the middle branch, named at length" : "branch", &root.GetTransform());
        for (int j = 0; j < 3; ++j) {
            SceneObject& leaf = space.CreateObject("leaf", &branch.GetTransform());
            leaf.AddComponent<Plain>().other = root;
            leaf.AddComponent<Plain>().value = j;
        }
        branch.AddComponent<Plain>().other = branch;
    }
    // A frame sees the copy start; it is destroyed (at once or when the frame ends) and let go of
    // at the frame's end.
    for (const bool deferred : {false, true}) {
        const auto copyAndDestroy = [&] {
            SceneObject& copy = Instantiate(root);
            ActiveScene().RunFirstFrames();
            if (deferred) {
                ActiveScene().Destroy(copy);
            } else {
                ActiveScene().DestroyImmediate(copy);
            }
            ActiveScene().FlushDestroyed();
        };
        copyAndDestroy();
        const long before = engine::testing::ThreadAllocations();
        copyAndDestroy();
        EXPECT_EQ(engine::testing::ThreadAllocations() - before, 0)
            << (deferred ? "destroyed at the frame's end" : "destroyed at once");
    }
    space.DestroyImmediate(root);
}

}  // namespace
}  // namespace engine
