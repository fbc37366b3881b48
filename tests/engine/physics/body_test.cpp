/*
 * Builds small scenes of bodies, colliders and triggers, runs a set number of fixed steps of 1/60
 * s and compares the outcome with numbers worked out by hand. Velocities, pushes and gravity are
 * set before Steps, which carries them into the simulation and writes placements back to the
 * transforms; contacts are then read from the journal that Log fills and Of filters. Ray casts and
 * world bounds are instead checked right after an edit, with no step in between. The ray and mesh
 * suites are aliases of the same fixture, so a change to BodyTest reaches them too.
 */
#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include "engine/core/scene.h"
#include "engine/core/type.h"
#include "engine/physics/register_types.h"
#include "engine/physics/rigidbody_2d.h"
#include "physics_fixture.h"

namespace engine {
namespace {

using testing::Lines;

class BodyTest : public testing::PhysicsTest {
protected:
    // Gravity is off unless asked for, so a test that sets a velocity or a push sees that motion
    // alone. The caller adds the colliders, before or after this call.
    Rigidbody& Body(SceneObject& o, bool gravity = false) {
        auto& rb = o.AddComponent<Rigidbody>();
        rb.SetUseGravity(gravity);
        return rb;
    }
};

TEST_F(BodyTest, FallsUnderGravityAndWritesItsPlacementBack) {
    world->SetGravity({0, -9.81f, 0});
    SceneObject& ball = Object("ball", {1, 10, 2});
    ball.AddComponent<SphereCollider>();
    Rigidbody& rb = Body(ball, true);
    SceneObject& floating = Object("floating", {5, 10, 2});
    floating.AddComponent<SphereCollider>();
    // The control: same height and collider but no gravity, so it must end exactly where it began.
    Body(floating, false);

    Steps(60);

    // Semi-implicit Euler: v_n = -g n dt, y_n = y_0 - g dt^2 n (n + 1) / 2.
    const float dt = 1.0f / 60.0f;
    // Sixty steps of 1/60 s add up to one second, so the speed equals g.
    EXPECT_NEAR(rb.Velocity().y, -9.81f, 1e-3f);
    // The sum gives 9.81 / 3600 * 1830 = 4.987, hence y = 5.013. The continuous formula g t^2 / 2
    // would give 5.095, far outside the tolerance, so this pins the integration scheme and not
    // just the fall.
    EXPECT_NEAR(ball.GetTransform().Position().y, 10.0f - 9.81f * dt * dt * 60 * 61 / 2, 1e-3f);
    EXPECT_EQ(ball.GetTransform().Position().x, 1.0f);
    EXPECT_EQ(floating.GetTransform().Position(), glm::vec3(5, 10, 2));
}

TEST_F(BodyTest, ChildBodyPlacementIsWrittenInItsParentsSpace) {
    SceneObject& parent = Object("parent", {0, 0, 10});
    // The turn makes local and world axes differ; with an unrotated parent, a placement written in
    // the wrong space would differ only by the parent's offset.
    parent.GetTransform().SetLocalEulerAngles({0, 90, 0});
    SceneObject& child = Object("child", {0, 0, 0}, &parent.GetTransform());
    child.AddComponent<SphereCollider>();
    Rigidbody& rb = Body(child);
    // 6 units/s over 10 steps of 1/60 s is 1 unit along world x.
    rb.SetVelocity({6, 0, 0});

    Steps(10);

    EXPECT_NEAR(child.GetTransform().Position().x, 1.0f, 1e-4f);
    EXPECT_NEAR(child.GetTransform().Position().z, 10.0f, 1e-4f);
    // Turned 90 degrees about y, the parent's local +z is world +x.
    EXPECT_NEAR(child.GetTransform().LocalPosition().z, 1.0f, 1e-4f);
}

struct PushCase {
    const char* name;
    ForceMode mode;
    float expectedVelocity;  // after one step, for 10 units on mass 2
};

// GoogleTest finds this overload by argument-dependent lookup and prints the case's name in its
// output instead of the struct's raw bytes.
void PrintTo(const PushCase& c, std::ostream* os) {
    *os << c.name;
}

class ForceModeTest : public BodyTest, public ::testing::WithParamInterface<PushCase> {};

TEST_P(ForceModeTest, GivesTheExpectedVelocityChange) {
    SceneObject& o = Object("o");
    o.AddComponent<BoxCollider>();
    Rigidbody& rb = Body(o);
    // A mass other than 1 is what tells the modes apart: Force and Impulse divide by it,
    // Acceleration and VelocityChange do not. With mass 1 they would agree in pairs.
    rb.SetMass(2);
    rb.SetAngularDamping(0);
    rb.AddForce({10, 0, 0}, GetParam().mode);
    rb.AddTorque({0, 10, 0}, GetParam().mode);

    Steps(1);

    EXPECT_NEAR(rb.Velocity().x, GetParam().expectedVelocity, 1e-4f);
    // Only the sign is checked, because the size of the spin in the mass-dependent modes also
    // depends on the box's inertia.
    EXPECT_GT(rb.AngularVelocity().y, 0.0f);
    EXPECT_EQ(rb.AngularVelocity().x, 0.0f);
    // Queued pushes are used once.
    Steps(1);
    // A push left in the queue would show here as a doubled speed, for example 10/60 instead of
    // 5/60 in Force mode.
    EXPECT_NEAR(rb.Velocity().x, GetParam().expectedVelocity, 1e-4f);
}

// Expected speeds for 10 units on mass 2: Force 10 / 2 * 1/60, Acceleration 10 * 1/60, Impulse 10
// / 2, VelocityChange 10. The names become part of the test names, so they must be unique and free
// of spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(
    Physics, ForceModeTest,
    ::testing::Values(PushCase{"Force", ForceMode::Force, 5.0f / 60.0f},
                      PushCase{"Acceleration", ForceMode::Acceleration, 10.0f / 60.0f},
                      PushCase{"Impulse", ForceMode::Impulse, 5.0f},
                      PushCase{"VelocityChange", ForceMode::VelocityChange, 10.0f}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(BodyTest, ExplosionPushesAwayAndFallsOffWithDistance) {
    SceneObject& near = Object("near", {2, 0, 0});
    near.AddComponent<SphereCollider>();
    Rigidbody& a = Body(near);
    SceneObject& far = Object("far", {0, 0, 10});
    far.AddComponent<SphereCollider>();
    Rigidbody& b = Body(far);

    // The centre is 2 units from the blast and the radius is 4, so 10 * (1 - 2/4) = 5. Distance
    // counts to the body's centre; from the sphere's surface, 1.5 away, it would give 6.25.
    a.AddExplosionForce(10, {0, 0, 0}, 4, 0, ForceMode::VelocityChange);
    b.AddExplosionForce(10, {0, 0, 0}, 4, 0, ForceMode::VelocityChange);
    Steps(1);

    EXPECT_NEAR(a.Velocity().x, 5.0f, 1e-4f);  // half way out: half the force
    // At 10 units this body is outside the radius of 4, so it must get exactly nothing, not a
    // small or negative push.
    EXPECT_EQ(b.Velocity(), glm::vec3(0.0f));
}

TEST_F(BodyTest, FrozenAxesStayPut) {
    world->SetGravity({0, -9.81f, 0});
    SceneObject& o = Object("o", {0, 3, 0});
    o.AddComponent<BoxCollider>();
    Rigidbody& rb = Body(o, true);
    rb.SetConstraints(RigidbodyConstraints::FreezePositionY | RigidbodyConstraints::FreezeRotation);
    // The y part is there to be refused, as gravity is; the x part shows that the unfrozen axis
    // still moves.
    rb.SetVelocity({1, 1, 0});
    rb.AddTorque({5, 5, 5}, ForceMode::VelocityChange);

    Steps(30);

    // Exact comparison on purpose: a frozen axis may not creep even by a rounding error.
    EXPECT_EQ(o.GetTransform().Position().y, 3.0f);
    // 1 unit/s for 30 steps of 1/60 s.
    EXPECT_NEAR(o.GetTransform().Position().x, 0.5f, 1e-4f);
    // glm::quat takes w first, so this is the identity rotation: the torque on all three axes left
    // no trace.
    EXPECT_EQ(o.GetTransform().Rotation(), glm::quat(1, 0, 0, 0));
}

TEST_F(BodyTest, KinematicBodyKeepsItsVelocityForWhenItTurnsDynamic) {
    SceneObject& o = Object("o");
    o.AddComponent<SphereCollider>();
    Rigidbody& rb = Body(o);
    rb.SetKinematic(true);
    // Set while kinematic, the velocity is kept and reported but moves nothing until the body
    // turns dynamic.
    rb.SetVelocity({0, 0, 6});

    Steps(10);
    EXPECT_EQ(o.GetTransform().Position(), glm::vec3(0.0f));
    EXPECT_EQ(rb.Velocity(), glm::vec3(0, 0, 6));

    rb.SetKinematic(false);
    Steps(10);
    // The stored 6 units/s now acts: 10 steps of 1/60 s make 1 unit.
    EXPECT_NEAR(o.GetTransform().Position().z, 1.0f, 1e-4f);

    // And back: it stops where it is.
    rb.SetKinematic(true);
    Steps(10);
    // Another 10 steps at the old speed would have reached 2.
    EXPECT_NEAR(o.GetTransform().Position().z, 1.0f, 1e-4f);
}

TEST_F(BodyTest, KinematicMovePushesDynamicBodies) {
    SceneObject& paddle = Object("paddle", {-2, 0, 0});
    paddle.AddComponent<BoxCollider>().SetSize({0.5f, 2, 2});
    Rigidbody& kinematic = Body(paddle);
    kinematic.SetKinematic(true);
    paddle.AddComponent<testing::StepDriver>().action = [&](int64_t step) {
        // Targets are computed from the step number rather than added up, so no rounding gathers.
        // The last one, at step 60, is -2 + 0.05 * 60 = 1.
        kinematic.MovePosition({-2.0f + 0.05f * static_cast<float>(step), 0, 0});
    };
    SceneObject& box = Object("box", {0, 0, 0});
    box.AddComponent<BoxCollider>();
    // The box is free to move and has no gravity, so contact with the paddle is the only thing
    // that can shift it.
    Body(box);
    Log(box);

    Steps(60);

    // The paddle ends on its last target: pushing the box does not hold a kinematic body back.
    EXPECT_NEAR(paddle.GetTransform().Position().x, 1.0f, 1e-4f);
    // The box was pushed ahead of the paddle's face (at 1.25).
    EXPECT_GT(box.GetTransform().Position().x, 1.7f);
    // Must be a fatal check, since front() on an empty list is undefined.
    ASSERT_FALSE(Of("box").empty());
    EXPECT_NE(Of("box").front().find("box:hit paddle"), std::string::npos);
}

TEST_F(BodyTest, MassAndGravitySettingsApplyAtTheNextStep) {
    SceneObject& o = Object("o", {0, 10, 0});
    o.AddComponent<SphereCollider>();
    Rigidbody& rb = Body(o, false);
    world->SetGravity({0, -10, 0});
    Steps(5);
    EXPECT_EQ(rb.Velocity(), glm::vec3(0.0f));

    rb.SetUseGravity(true);
    Steps(6);
    // Six steps at 10 units/s^2 give 10 * 6/60 = 1; the five steps without gravity must not count.
    EXPECT_NEAR(rb.Velocity().y, -1.0f, 1e-4f);

    world->SetGravity({0, 0, 10});
    // Clears the fall gathered so far, so that any y speed seen below could only come from the old
    // gravity still acting.
    rb.SetVelocity({0, 0, 0});
    Steps(6);
    EXPECT_NEAR(rb.Velocity().z, 1.0f, 1e-4f);
    EXPECT_NEAR(rb.Velocity().y, 0.0f, 1e-6f);
}

// A ball at 300 m/s (5 units a step) towards a wall 0.2 thick: discrete detection misses the
// wall between two steps; continuous detection stops the ball at it.
class DetectionModeTest : public BodyTest,
                          public ::testing::WithParamInterface<CollisionDetectionMode> {};

TEST_P(DetectionModeTest, FastBallAndThinWall) {
    SceneObject& wall = Object("wall", {0, 0, 10});
    wall.AddComponent<BoxCollider>().SetSize({10, 10, 0.2f});
    // The start is chosen so that no step ends in the wall: z goes 2.6, 7.6, 12.6, while the wall
    // fills 9.9 to 10.1 and the ball reaches only 0.25 around its centre.
    SceneObject& ball = Object("ball", {0, 0, 2.6f});
    ball.AddComponent<SphereCollider>().SetRadius(0.25f);
    Rigidbody& rb = Body(ball);
    rb.SetCollisionDetection(GetParam());
    rb.SetVelocity({0, 0, 300});

    Steps(3);

    const float z = ball.GetTransform().Position().z;
    // Going through is asserted too: it proves the setup really outruns discrete detection,
    // without which the other modes would pass for nothing.
    if (GetParam() == CollisionDetectionMode::Discrete) {
        EXPECT_GT(z, 10.0f);
    } else {
        EXPECT_LT(z, 10.0f);
    }
}

std::string ModeName(const ::testing::TestParamInfo<CollisionDetectionMode>& info) {
    // Indexed by the enum's value, so the order here must follow the enum's numbering.
    static const char* const names[] = {"Discrete", "Continuous", "ContinuousDynamic",
                                        "ContinuousSpeculative"};
    return names[static_cast<int>(info.param)];
}

INSTANTIATE_TEST_SUITE_P(Physics, DetectionModeTest,
                         ::testing::Values(CollisionDetectionMode::Discrete,
                                           CollisionDetectionMode::Continuous,
                                           CollisionDetectionMode::ContinuousDynamic,
                                           CollisionDetectionMode::ContinuousSpeculative),
                         ModeName);

// Two bodies resting on a floor, colliding with each other according to the layer matrix.
TEST_F(BodyTest, LayersThatDoNotCollidePassThrough) {
    world->SetGravity({0, -9.81f, 0});
    world->SetLayersCollide(8, 9, false);
    // Asked with the layers swapped: the matrix is symmetric. The next check shows that a layer's
    // own pairing is left alone.
    EXPECT_FALSE(world->LayersCollide(9, 8));
    EXPECT_TRUE(world->LayersCollide(8, 8));
    SceneObject& floor = Object("floor", {0, -0.5f, 0});
    floor.SetLayer(9);
    floor.AddComponent<BoxCollider>().SetSize({20, 1, 20});
    SceneObject& through = Object("through", {0, 2, 0});
    through.SetLayer(8);
    through.AddComponent<SphereCollider>();
    Body(through, true);
    SceneObject& resting = Object("resting", {3, 2, 0});
    // Layer 10 was not touched in the matrix, so this ball shows that the floor itself works.
    resting.SetLayer(10);
    resting.AddComponent<SphereCollider>();
    Body(resting, true);
    SceneObject& gate = Object("gate", {0, 1, 0});
    // The gate shares the floor's layer and stands in the path of the falling ball, so a contact
    // that slipped past the filter would be logged.
    gate.SetLayer(9);
    auto& box = gate.AddComponent<BoxCollider>();
    box.SetTrigger(true);
    Log(gate);

    Steps(60);

    // One second of free fall takes it from 2 to about -3.
    EXPECT_LT(through.GetTransform().Position().y, -2.0f);
    // The floor's top is at y = 0, so a resting sphere's centre sits one radius, 0.5, above it.
    EXPECT_NEAR(resting.GetTransform().Position().y, 0.5f, 0.05f);
    // The layer matrix silences triggers as well as solid contacts.
    EXPECT_TRUE(Of("gate").empty());

    // Colliding again from the next step on.
    world->SetLayersCollide(8, 9, true);
    // Back above the floor and inside the gate, which spans y from 0.5 to 1.5, so both the landing
    // and the trigger are tried again.
    through.GetTransform().SetPosition({0, 0.6f, 0});
    Steps(30);
    EXPECT_NEAR(through.GetTransform().Position().y, 0.5f, 0.05f);
    ASSERT_FALSE(Of("gate").empty());
}

TEST_F(BodyTest, CompoundChildrenCollideByTheirOwnLayers) {
    world->SetGravity({0, -9.81f, 0});
    world->SetLayersCollide(8, 9, false);
    SceneObject& floor = Object("floor", {0, -0.5f, 0});
    floor.SetLayer(9);
    floor.AddComponent<BoxCollider>().SetSize({20, 1, 20});
    // A body whose low child ignores the floor and whose high child (1.5 up) does not.
    SceneObject& body = Object("body", {0, 3, 0});
    Body(body, true);
    SceneObject& low = Object("low", {0, 0, 0}, &body.GetTransform());
    // Only this child is on the layer that ignores the floor. Filtering by the body's layer, or by
    // one layer for the whole compound, would make both spheres behave alike.
    low.SetLayer(8);
    low.AddComponent<SphereCollider>();
    SceneObject& high = Object("high", {2, 1.5f, 0}, &body.GetTransform());
    high.AddComponent<SphereCollider>();
    // The supporting sphere is 2 units to the side, so without this the body would tip around it
    // and the heights below would not hold.
    body.GetComponent<Rigidbody>()->SetConstraints(RigidbodyConstraints::FreezeRotation);

    Steps(120);

    // The high sphere rests on the floor; the low one hangs through it.
    EXPECT_NEAR(high.GetTransform().Position().y, 0.5f, 0.05f);
    // Rigidly 1.5 below the high sphere: 0.5 - 1.5 = -1.
    EXPECT_NEAR(low.GetTransform().Position().y, -1.0f, 0.05f);
}

using RaycastTest = BodyTest;

TEST_F(RaycastTest, FindsTheNearestColliderWithItsPointNormalAndBody) {
    SceneObject& nearBox = Object("near", {0, 0, 5});
    nearBox.AddComponent<BoxCollider>();
    SceneObject& farBox = Object("far", {0, 0, 9});
    farBox.AddComponent<BoxCollider>();
    Rigidbody& rb = Body(farBox);
    rb.SetKinematic(true);

    RaycastHit hit;
    // The direction has length 2, yet the distance expected below is 4.5 in world units, so the
    // ray must normalise it; otherwise it could come out as 2.25.
    ASSERT_TRUE(world->Raycast({0, 0, 0}, {0, 0, 2}, hit));
    EXPECT_EQ(hit.collider, nearBox.GetComponent<BoxCollider>());
    // A collider without a body reports null here, so callers must check before using it.
    EXPECT_EQ(hit.rigidbody, nullptr);
    EXPECT_NEAR(hit.distance, 4.5f, 1e-3f);
    EXPECT_NEAR(hit.point.z, 4.5f, 1e-3f);
    EXPECT_NEAR(hit.normal.z, -1.0f, 1e-4f);

    // Masked out by layer: the far one, which has a body.
    nearBox.SetLayer(3);
    // The mask clears bit 3 only. No step runs after SetLayer, so the query has to pick up the new
    // layer by itself.
    ASSERT_TRUE(world->Raycast({0, 0, 0}, {0, 0, 1}, hit, 100, ~(1u << 3)));
    EXPECT_EQ(hit.collider, farBox.GetComponent<BoxCollider>());
    EXPECT_EQ(hit.rigidbody, &rb);
    EXPECT_NEAR(hit.distance, 8.5f, 1e-3f);

    // A limit of 4 stops short of the near box's face at 4.5.
    EXPECT_FALSE(world->Raycast({0, 0, 0}, {0, 0, 1}, hit, 4.0f));
    EXPECT_FALSE(world->Raycast({0, 0, 0}, {0, 1, 0}, hit));
    // A zero direction cannot be normalised and counts as a miss.
    EXPECT_FALSE(world->Raycast({0, 0, 0}, {0, 0, 0}, hit));
}

TEST_F(RaycastTest, SeesTheSceneAsItIsNowAndTriggersOnRequest) {
    RaycastHit hit;
    EXPECT_FALSE(world->Raycast({0, 0, 0}, {1, 0, 0}, hit));
    // Made after the last step: the ray still sees it.
    SceneObject& zone = Object("zone", {3, 0, 0});
    zone.AddComponent<SphereCollider>().SetTrigger(true);
    SceneObject& wall = Object("wall", {6, 0, 0});
    wall.AddComponent<BoxCollider>();

    ASSERT_TRUE(world->Raycast({0, 0, 0}, {1, 0, 0}, hit));
    // By default the ray passes through the trigger at 3 and reports the wall behind it.
    EXPECT_EQ(hit.collider, wall.GetComponent<BoxCollider>());
    ASSERT_TRUE(world->Raycast({0, 0, 0}, {1, 0, 0}, hit, 100, kAllLayers, QueryTriggers::Collide));
    EXPECT_EQ(hit.collider, zone.GetComponent<SphereCollider>());
    EXPECT_NEAR(hit.distance, 2.5f, 1e-3f);

    // Moved since: the ray sees the new place.
    wall.GetTransform().SetPosition({10, 0, 0});
    ASSERT_TRUE(world->Raycast({0, 0, 0}, {1, 0, 0}, hit));
    // The face of the unit box, now centred at 10, is at 9.5; a stale placement would still give
    // 5.5.
    EXPECT_NEAR(hit.distance, 9.5f, 1e-3f);
}

TEST_F(RaycastTest, NamesTheChildColliderOfACompoundBody) {
    SceneObject& body = Object("body", {0, 0, 10});
    Rigidbody& rb = Body(body);
    SceneObject& left = Object("left", {-2, 0, 0}, &body.GetTransform());
    left.AddComponent<SphereCollider>();
    SceneObject& right = Object("right", {2, 0, 0}, &body.GetTransform());
    right.SetLayer(5);
    right.AddComponent<BoxCollider>();

    RaycastHit hit;
    ASSERT_TRUE(world->Raycast({2, 0, 0}, {0, 0, 1}, hit));
    // The hit names the child that owns the shape, while the body comes from its parent.
    EXPECT_EQ(hit.collider, right.GetComponent<BoxCollider>());
    EXPECT_EQ(hit.rigidbody, &rb);
    EXPECT_NEAR(hit.distance, 9.5f, 1e-3f);
    ASSERT_TRUE(world->Raycast({-2, 0, 0}, {0, 0, 1}, hit));
    EXPECT_EQ(hit.collider, left.GetComponent<SphereCollider>());
    // The mask applies to each child's own layer, so the only collider on this line drops out
    // although its body is on another layer.
    EXPECT_FALSE(world->Raycast({2, 0, 0}, {0, 0, 1}, hit, 100, ~(1u << 5)));
}

// A body the steps keep moving reuses its colliders' placements between steps; an edit by game
// code in between must still reach the shape.
struct MovingEdit {
    const char* name;
    // A plain function pointer, so the table's lambdas cannot capture. For a body carrying its own
    // collider, body and part are the same object.
    void (*edit)(SceneObject& body, SceneObject& part, SphereCollider& sphere);
    float top;  // height of the sphere's top above the body afterwards
};

void PrintTo(const MovingEdit& c, std::ostream* os) {
    *os << c.name;
}

class MovingEditTest : public BodyTest, public ::testing::WithParamInterface<MovingEdit> {};

TEST_P(MovingEditTest, ReachesTheShapeOfABodyInMotion) {
    SceneObject& body = Object("body");
    Rigidbody& rb = Body(body);
    SceneObject& part = Object("part", {0, 0, 0}, &body.GetTransform());
    auto& sphere = part.AddComponent<SphereCollider>();
    // Second arrangement: the collider sits on the body itself rather than on a child, so each
    // edit is tried on both.
    SceneObject& solo = Object("solo", {5, 0, 0});
    Rigidbody& soloBody = Body(solo);
    auto& soloSphere = solo.AddComponent<SphereCollider>();
    ActiveScene().RunFirstFrames();
    rb.SetVelocity({0, 0, 3});
    soloBody.SetVelocity({0, 0, 3});
    Steps(10);
    GetParam().edit(body, part, sphere);
    // No step follows the edits, so the ray below must bring the shapes up to date itself.
    GetParam().edit(solo, solo, soloSphere);

    for (SceneObject* o : {&body, &solo}) {
        const glm::vec3 at = o->GetTransform().Position();
        // 3 units/s for 10 steps is 0.5. Without this motion the test would not reach the reuse of
        // placements it is about.
        ASSERT_GT(at.z, 0.4f) << "the steps moved it";
        RaycastHit hit;
        // Cast straight down from 10 above the body's centre, so the distance is 10 minus the
        // height of the sphere's top.
        ASSERT_TRUE(world->Raycast(at + glm::vec3(0, 10, 0), {0, -1, 0}, hit)) << o->Name();
        EXPECT_NEAR(hit.distance, 10.0f - GetParam().top, 1e-3f) << o->Name();
    }
}

// Tops, starting from a radius of 0.5: scaled by 2 gives 1; centre raised by 1 gives 1.5; radius 2
// gives 2. The values all differ, so an edit that is missed or mistaken for another shows.
const MovingEdit kMovingEdits[] = {
    {"NoEdit", [](SceneObject&, SceneObject&, SphereCollider&) {}, 0.5f},
    {"BodyScaled",
     [](SceneObject& body, SceneObject&, SphereCollider&) {
         body.GetTransform().SetLocalScale({2, 2, 2});
     },
     1.0f},
    {"CentreMoved",
     [](SceneObject&, SceneObject&, SphereCollider& s) {
         s.SetCenter({0, 1, 0});
     },
     1.5f},
    {"RadiusChanged", [](SceneObject&, SceneObject&, SphereCollider& s) { s.SetRadius(2); }, 2.0f},
};

INSTANTIATE_TEST_SUITE_P(Edits, MovingEditTest, ::testing::ValuesIn(kMovingEdits),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(BodyTest, ChildColliderMovedByGameCodeFollowsOnABodyInMotion) {
    SceneObject& body = Object("body");
    Rigidbody& rb = Body(body);
    SceneObject& part = Object("part", {0, 0, 0}, &body.GetTransform());
    part.AddComponent<SphereCollider>();
    ActiveScene().RunFirstFrames();
    rb.SetVelocity({0, 0, 3});
    Steps(10);
    // The child moves within its parent and the body itself is not edited. The top is then at 2 +
    // 0.5, hence a distance of 7.5.
    part.GetTransform().SetLocalPosition({0, 2, 0});

    const glm::vec3 at = body.GetTransform().Position();
    RaycastHit hit;
    ASSERT_TRUE(world->Raycast(at + glm::vec3(0, 10, 0), {0, -1, 0}, hit));
    EXPECT_NEAR(hit.distance, 7.5f, 1e-3f);
}

TEST_F(BodyTest, WorldBoundsFollowShapeAndPlacement) {
    SceneObject& o = Object("o", {1, 2, 3});
    o.GetTransform().SetLocalScale({2, 2, 2});
    o.GetTransform().SetLocalEulerAngles({0, 90, 0});
    auto& box = o.AddComponent<BoxCollider>();
    box.SetSize({1, 2, 3});
    box.SetCenter({0, 1, 0});
    const Bounds b = box.WorldBounds();
    // The collider's centre is scaled along with the object: 2 + 1 * 2 = 4.
    EXPECT_NEAR(b.center.y, 4.0f, 1e-5f);
    EXPECT_NEAR(b.extents.x, 3.0f, 1e-5f);  // the z size, turned onto x, scaled
    EXPECT_NEAR(b.extents.y, 2.0f, 1e-5f);
    EXPECT_NEAR(b.extents.z, 1.0f, 1e-5f);

    auto& capsule = Object("c", {0, 0, 0}).AddComponent<CapsuleCollider>();
    capsule.SetDirection(CapsuleDirection::X);
    const Bounds cb = capsule.WorldBounds();
    // Half of the height of 2, which includes the round caps; adding the radius on top would give
    // 1.5.
    EXPECT_NEAR(cb.extents.x, 1.0f, 1e-5f);
    EXPECT_NEAR(cb.extents.y, 0.5f, 1e-5f);
}

TEST_F(BodyTest, TypesAreRegisteredByNameWithTheirFields) {
    RegisterPhysicsTypes();
    // Found here by the full name and further down by the short one: both forms must work.
    const Type* type = TypeRegistry::Find("Engine.CapsuleCollider");
    ASSERT_NE(type, nullptr);
    EXPECT_TRUE(type->IsDerivedFrom(Collider::StaticType()));
    EXPECT_TRUE(TypeRegistry::Find("Collider")->IsAbstract());
    SceneObject& o = Object("o");
    // Adding by runtime type returns a base pointer; the cast relies on the type found above
    // really being the capsule's.
    auto* capsule = static_cast<CapsuleCollider*>(o.AddComponent(*type));
    ASSERT_NE(capsule, nullptr);
    EXPECT_EQ(capsule->Height(), 2.0f);
    ASSERT_NE(TypeRegistry::Find("Rigidbody2D"), nullptr);
    auto& body2d = o.AddComponent<Rigidbody2D>();
    body2d.SetVelocity({1, 2});
    body2d.SetBodyType(RigidbodyType2D::Kinematic);
    Steps(2);  // no 2D simulation: values stay as written
    EXPECT_EQ(body2d.Velocity(), glm::vec2(1, 2));
}

// Meshes: a static triangle floor, a falling convex hull, and a slab whose mesh is replaced
// every step.
using MeshTest = BodyTest;

const std::vector<glm::vec3> kCube = {
    {-0.5f, -0.5f, -0.5f}, {0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, -0.5f}, {-0.5f, 0.5f, -0.5f},
    {-0.5f, -0.5f, 0.5f},  {0.5f, -0.5f, 0.5f},  {0.5f, 0.5f, 0.5f},  {-0.5f, 0.5f, 0.5f}};
// Twelve triangles, two to a face, each wound counter-clockwise when seen from outside, so the
// normals point outwards.
const std::vector<uint32_t> kCubeTriangles = {0, 2, 1, 0, 3, 2, 4, 5, 6, 4, 6, 7, 0, 1, 5, 0, 5, 4,
                                              2, 3, 7, 2, 7, 6, 1, 2, 6, 1, 6, 5, 0, 4, 7, 0, 7, 3};

TEST_F(MeshTest, BodiesRestOnATriangleFloorAndAConvexMeshFalls) {
    world->SetGravity({0, -9.81f, 0});
    SceneObject& floor = Object("floor");
    const std::vector<glm::vec3> quad = {{-10, 0, -10}, {10, 0, -10}, {10, 0, 10}, {-10, 0, 10}};
    // This winding makes both triangles face up, towards the falling bodies.
    floor.AddComponent<MeshCollider>().SetMesh(quad, std::vector<uint32_t>{0, 2, 1, 0, 3, 2});
    SceneObject& ball = Object("ball", {0, 2, 0});
    ball.AddComponent<SphereCollider>();
    Body(ball, true);
    SceneObject& crate = Object("crate", {3, 2, 0});
    auto& hull = crate.AddComponent<MeshCollider>();
    // The moving crate collides as a convex hull, while the static floor keeps its triangles.
    hull.SetConvex(true);
    hull.SetMesh(kCube, kCubeTriangles);
    Body(crate, true);

    Steps(120);

    EXPECT_NEAR(ball.GetTransform().Position().y, 0.5f, 0.05f);
    EXPECT_NEAR(crate.GetTransform().Position().y, 0.5f, 0.05f);
}

TEST_F(MeshTest, MeshReplacedEveryStepIsTrackedExactly) {
    // A thin slab (depth 0.2) of triangles moving along +z by replacing its vertices each
    // step, past a kinematic capsule standing at z = 5: the surfaces cut the capsule while the
    // slab's centre is within 0.6 of it.
    SceneObject& slab = Object("slab");
    auto& mesh = slab.AddComponent<MeshCollider>();
    mesh.SetTrigger(true);
    Log(slab);
    // Lives outside the driver and is captured by reference, so each step overwrites the same
    // eight corners, matching kCube's size.
    std::vector<glm::vec3> vertices(8);
    slab.AddComponent<testing::StepDriver>().action = [&](int64_t step) {
        // The 0.05 keeps the centre off the exact limit of 0.6: step 43 is 0.65 away, step 44 is
        // 0.55.
        const float z = 0.05f + 0.1f * static_cast<float>(step);
        for (size_t i = 0; i < kCube.size(); ++i) {
            vertices[i] = kCube[i] * glm::vec3(8, 8, 0.2f) + glm::vec3(0, 0, z);
        }
        mesh.SetMesh(vertices, kCubeTriangles);
    };
    SceneObject& post = Object("post", {0, 0, 5});
    post.AddComponent<CapsuleCollider>();
    post.AddComponent<Rigidbody>().SetKinematic(true);

    Steps(70);

    // Contact begins at step 44 (z = 4.45) and is over at step 56 (z = 5.65, or 0.65 past the
    // post). Being a step late with the new vertices would shift both.
    EXPECT_EQ(Of("slab"), testing::PhysicsTest::Crossing("slab", "post", 44, 56));

    // Without a mesh the collider meets nothing.
    mesh.ClearMesh();
    journal.clear();
    // Otherwise the driver would put a new mesh in at the next step and undo the clearing.
    slab.GetComponent<testing::StepDriver>()->action = nullptr;
    Steps(2);
    EXPECT_TRUE(journal.empty());
    EXPECT_FALSE(mesh.HasMesh());
}

TEST_F(MeshTest, RefusesABrokenMesh) {
    auto& mesh = Object("o").AddComponent<MeshCollider>();
    // With eight vertices the highest valid index is 7.
    mesh.SetMesh(kCube, std::vector<uint32_t>{0, 1, 8});
    EXPECT_FALSE(mesh.HasMesh());
    // Two indices do not make a whole triangle.
    mesh.SetMesh(kCube, std::vector<uint32_t>{0, 1});
    EXPECT_FALSE(mesh.HasMesh());
    // A refused mesh does not spoil the collider: a good one is accepted afterwards.
    mesh.SetMesh(kCube, kCubeTriangles);
    EXPECT_TRUE(mesh.HasMesh());
}

}  // namespace
}  // namespace engine
