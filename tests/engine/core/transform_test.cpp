/*
 * Checks how a transform converts angles, keeps its placement when it changes parent, orders
 * siblings, finds descendants by path and passes inactivity down. The angle test calls the static
 * conversions without a scene. The others build small trees in the active scene, move them with
 * SetParent and the sibling calls, and read back world and local values. Steps within a test build
 * on one another, so their order matters.
 */
#include <gtest/gtest.h>

#include <glm/gtc/epsilon.hpp>

#include "support/scene_fixture.h"

namespace engine {
namespace {

void ExpectNear(const glm::vec3& a, const glm::vec3& b, float eps = 1e-4f) {
    EXPECT_TRUE(glm::all(glm::epsilonEqual(a, b, eps)))
        << "(" << a.x << ", " << a.y << ", " << a.z << ") vs (" << b.x << ", " << b.y << ", " << b.z
        << ")";
}

using TransformTest = testing::SceneTest;

TEST(EulerTest, AnglesRoundTripInZXYOrderWithinZeroTo360) {
    struct Case {
        glm::vec3 in, out;
    };
    // At a pitch of 90 the Y and Z turns share one axis, so many angle pairs describe the same
    // rotation; the last case pins the answer that puts the whole turn in Y and leaves Z at 0.
    const Case cases[] = {
        {{0, 0, 0}, {0, 0, 0}},    {{30, 40, 50}, {30, 40, 50}},     {{-10, 0, 0}, {350, 0, 0}},
        {{0, 370, 0}, {0, 10, 0}}, {{10, 200, 300}, {10, 200, 300}}, {{90, 30, 0}, {90, 30, 0}},
    };
    for (const Case& c : cases) {
        ExpectNear(Transform::ToEuler(Transform::FromEuler(c.in)), c.out, 2e-3f);
    }
    // Z is applied first, then X, then Y; +Y turns forward to the right, +X pitches it down.
    ExpectNear(Transform::FromEuler({0, 90, 0}) * glm::vec3(0, 0, 1), {1, 0, 0});
    ExpectNear(Transform::FromEuler({90, 0, 0}) * glm::vec3(0, 0, 1), {0, -1, 0});
    // A quaternion product applies its right-hand factor first, so this spells out the Z, X, Y
    // order without using FromEuler.
    const glm::quat zxy = glm::angleAxis(glm::radians(20.f), glm::vec3(0, 1, 0)) *
                          glm::angleAxis(glm::radians(30.f), glm::vec3(1, 0, 0)) *
                          glm::angleAxis(glm::radians(40.f), glm::vec3(0, 0, 1));
    ExpectNear(Transform::FromEuler({30, 20, 40}) * glm::vec3(1, 2, 3), zxy * glm::vec3(1, 2, 3));
}

TEST_F(TransformTest, ReparentingKeepsWorldOrLocalPlacement) {
    SceneObject& parent = ActiveScene().CreateObject("parent");
    Transform& p = parent.GetTransform();
    p.SetPosition({10, 0, 0});
    p.SetEulerAngles({0, 90, 0});
    p.SetLocalScale({2, 2, 2});

    SceneObject& kept = ActiveScene().CreateObject("kept");
    kept.GetTransform().SetPosition({10, 0, 4});
    kept.GetTransform().SetParent(&p, true);
    ExpectNear(kept.GetTransform().Position(), {10, 0, 4});
    // The world offset from the parent is (0, 0, 4). The parent's yaw turns its local +X to world
    // -Z, so that is -4 along local X, and the scale of 2 halves it to -2.
    ExpectNear(kept.GetTransform().LocalPosition(), {-2, 0, 0});
    ExpectNear(kept.GetTransform().LocalScale(), {0.5f, 0.5f, 0.5f});

    SceneObject& local = ActiveScene().CreateObject("local");
    local.GetTransform().SetPosition({0, 0, 1});
    local.GetTransform().SetParent(&p, false);
    ExpectNear(local.GetTransform().LocalPosition(), {0, 0, 1});
    // Local (0, 0, 1) is doubled by the parent's scale, turned to +X and added to 10.
    ExpectNear(local.GetTransform().Position(), {12, 0, 0});

    // Conversions agree with each other.
    const glm::vec3 world = p.TransformPoint({1, 2, 3});
    ExpectNear(p.InverseTransformPoint(world), {1, 2, 3});
    // A direction is only turned; a vector is turned and scaled, hence length 1 here and 2 below.
    ExpectNear(p.TransformDirection({0, 0, 1}), {1, 0, 0});
    ExpectNear(p.TransformVector({0, 0, 1}), {2, 0, 0});
    ExpectNear(p.InverseTransformVector({2, 0, 0}), {0, 0, 1});
    ExpectNear(p.Forward(), {1, 0, 0});

    // Back to the root keeps the world placement.
    kept.GetTransform().SetParent(nullptr);
    ExpectNear(kept.GetTransform().LocalPosition(), {10, 0, 4});
}

TEST_F(TransformTest, SiblingOrderAndFirstChild) {
    SceneObject& parent = ActiveScene().CreateObject("parent");
    Transform& p = parent.GetTransform();
    Transform& a = ActiveScene().CreateObject("a", &p).GetTransform();
    Transform& b = ActiveScene().CreateObject("b", &p).GetTransform();
    Transform& c = ActiveScene().CreateObject("c", &p).GetTransform();
    // The order goes from a, b, c to c, a, b here, then to c, b, a and at last to b, c, a.
    c.SetAsFirstSibling();
    EXPECT_EQ(p.Child(0), &c);
    EXPECT_EQ(a.SiblingIndex(), 1);
    a.SetAsLastSibling();
    EXPECT_EQ(p.Child(2), &a);
    b.SetSiblingIndex(0);
    EXPECT_EQ(p.Child(0), &b);
    EXPECT_EQ(p.Find("a"), &a);
    // A cycle is refused.
    p.SetParent(&a);
    EXPECT_EQ(p.Parent(), nullptr);
    // Roots are siblings in the scene.
    SceneObject& other = ActiveScene().CreateObject("other");
    other.GetTransform().SetAsFirstSibling();
    EXPECT_EQ(ActiveScene().Roots().front(), &other.GetTransform());
}

// Paths walk child names one level at a time; a name missing at any level gives null, not a
// same-named object elsewhere in the tree.
TEST_F(TransformTest, FindPathWalksChildNamesLevelByLevel) {
    Transform& root = ActiveScene().CreateObject("root").GetTransform();
    Transform& body = ActiveScene().CreateObject("Body", &root).GetTransform();
    Transform& arm = ActiveScene().CreateObject("Arm", &body).GetTransform();
    Transform& end = ActiveScene().CreateObject("End", &arm).GetTransform();
    ActiveScene().CreateObject("End", &root);  // same name, another level
    struct Case {
        const char* path;
        Transform* expected;
    };
    // An empty path gives the starting transform itself, and the empty parts left by doubled or
    // trailing slashes are skipped.
    const Case cases[] = {
        {"", &root},           {"Body", &body},      {"Body/Arm/End", &end},
        {"Body//Arm/", &arm},  {"Arm/End", nullptr}, {"Body/Arm/End/More", nullptr},
        {"Body/End", nullptr},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(root.FindPath(c.path), c.expected) << '"' << c.path << '"';
    }
}

TEST_F(TransformTest, ReparentingUnderAnInactiveObjectDeactivates) {
    SceneObject& off = ActiveScene().CreateObject("off");
    off.SetActive(false);
    SceneObject& o = ActiveScene().CreateObject("o");
    o.GetTransform().SetParent(&off.GetTransform());
    EXPECT_FALSE(o.ActiveInHierarchy());
    // `o` was never switched off itself, so leaving the inactive parent is enough to make it
    // active again.
    o.GetTransform().SetParent(nullptr);
    EXPECT_TRUE(o.ActiveInHierarchy());
}

}  // namespace
}  // namespace engine
