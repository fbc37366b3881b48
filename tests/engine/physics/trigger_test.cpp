/*
 * Checks on which physics step contact hooks arrive, at which objects and in what order. Scenes
 * are laid out so that the step of an overlap can be worked out by hand, and whole lists of lines
 * are compared, which also catches doubled, missing or late ones. Tables drive the tests of
 * crossing, resizing and ending a contact; the others cover compound bodies, changes made inside
 * hooks, sleep, reparenting, repeatability and static triggers moved through their parents. Step
 * numbers count from the creation of the world, so an added or removed tick shifts the
 * expectations.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/core/scene.h"
#include "physics_fixture.h"

namespace engine {
namespace {

using testing::Lines;

// A shape crossing another along +z at 0.1 per step, starting at z = 0.05 (so that no step ends
// on a boundary); the other one sits at z = 5.
enum class Motion { MovePosition, Transform, Velocity };
enum class Shape { CapsuleY, CapsuleZ, Sphere, Box };

struct CrossingCase {
    const char* name;
    Motion motion;
    Shape moverShape;
    bool moverIsTrigger;
    Shape targetShape;
    glm::vec3 targetSize;  // box size, or sphere radius in x
    float targetTurnY;     // degrees about y
    bool targetIsTrigger;
    // First step that ends with the shapes overlapping; `exit` is the first one after it that ends
    // with them apart.
    int enter;
    int exit;
};

// GoogleTest finds this by argument lookup and prints the case's name in failure messages instead
// of its raw bytes.
void PrintTo(const CrossingCase& c, std::ostream* os) {
    *os << c.name;
}

// After step n the centre is at 0.05 + 0.1 n. Against (4, 6), step 39 ends at 3.95 and step 40 at
// 4.05, step 59 at 5.95 and step 60 at 6.05, hence 40 and 60. The diagonal box's (3.79, 6.21) is
// entered at 3.85, step 38, and left at 6.25, step 62.
constexpr float kStart = 0.05f;
constexpr float kPerStep = 0.1f;

// Overlap intervals of the mover's centre: box of depth 1 -> (4, 6); sphere of radius 1 ->
// (3.5, 6.5); the 45 degree box has half-diagonal 0.7071 -> (3.79, 6.21); a capsule lying
// along z reaches 1 further -> (3.5, 6.5).
const CrossingCase kCrossings[] = {
    {"KinematicCapsuleThroughBox",
     Motion::MovePosition,
     Shape::CapsuleY,
     false,
     Shape::Box,
     {2, 2, 1},
     0,
     true,
     40,
     60},
    {"KinematicCapsulePlacedThroughBox",
     Motion::Transform,
     Shape::CapsuleY,
     false,
     Shape::Box,
     {2, 2, 1},
     0,
     true,
     40,
     60},
    {"DynamicCapsuleThroughBox",
     Motion::Velocity,
     Shape::CapsuleY,
     false,
     Shape::Box,
     {2, 2, 1},
     0,
     true,
     40,
     60},
    {"KinematicCapsuleThroughSphere",
     Motion::MovePosition,
     Shape::CapsuleY,
     false,
     Shape::Sphere,
     {1, 0, 0},
     0,
     true,
     35,
     65},
    {"DynamicCapsuleThroughSphere",
     Motion::Velocity,
     Shape::CapsuleY,
     false,
     Shape::Sphere,
     {1, 0, 0},
     0,
     true,
     35,
     65},
    {"DynamicCapsuleThroughQuarterTurnedBox",
     Motion::Velocity,
     Shape::CapsuleY,
     false,
     Shape::Box,
     {1, 2, 3},
     90,
     true,
     40,
     60},
    {"KinematicCapsuleThroughDiagonalBox",
     Motion::MovePosition,
     Shape::CapsuleY,
     false,
     Shape::Box,
     {1, 2, 1},
     45,
     true,
     38,
     62},
    {"DynamicCapsuleThroughDiagonalBox",
     Motion::Velocity,
     Shape::CapsuleY,
     false,
     Shape::Box,
     {1, 2, 1},
     45,
     true,
     38,
     62},
    {"DynamicLyingCapsuleThroughBox",
     Motion::Velocity,
     Shape::CapsuleZ,
     false,
     Shape::Box,
     {2, 2, 1},
     0,
     true,
     35,
     65},
    {"DynamicSphereThroughBox",
     Motion::Velocity,
     Shape::Sphere,
     false,
     Shape::Box,
     {2, 2, 1},
     0,
     true,
     40,
     60},
    {"KinematicTriggerCapsuleThroughSolidBox",
     Motion::MovePosition,
     Shape::CapsuleY,
     true,
     Shape::Box,
     {2, 2, 1},
     0,
     false,
     40,
     60},
    {"DynamicTriggerCapsuleThroughTriggerBox",
     Motion::Velocity,
     Shape::CapsuleY,
     true,
     Shape::Box,
     {2, 2, 1},
     0,
     true,
     40,
     60},
};

class TriggerCrossingTest : public testing::PhysicsTest,
                            public ::testing::WithParamInterface<CrossingCase> {};

// Capsules ignore `size`: with radius 0.5 and height 2 they reach 0.5 along z when upright and 1
// when lying. A sphere reads just size.x, and a box takes the three values as full edge lengths.
Collider& AddShape(SceneObject& o, Shape shape, const glm::vec3& size) {
    switch (shape) {
        case Shape::CapsuleY:
        case Shape::CapsuleZ: {
            auto& c = o.AddComponent<CapsuleCollider>();
            c.SetRadius(0.5f);
            c.SetHeight(2.0f);
            c.SetDirection(shape == Shape::CapsuleY ? CapsuleDirection::Y : CapsuleDirection::Z);
            return c;
        }
        case Shape::Sphere: {
            auto& c = o.AddComponent<SphereCollider>();
            c.SetRadius(size.x);
            return c;
        }
        // Leaves the switch so that the box is built below, which gives the function a return on
        // the path after the switch too.
        case Shape::Box:
            break;
    }
    auto& c = o.AddComponent<BoxCollider>();
    c.SetSize(size);
    return c;
}

TEST_P(TriggerCrossingTest, EntersStaysAndExitsOnExactSteps) {
    const CrossingCase& c = GetParam();
    SceneObject& target = Object("target", {0, 0, 5});
    // The turn decides which edge faces the mover: the {1, 2, 3} box turned by 90 degrees shows
    // its x edge of 1 along z, so it is crossed on the same steps as the box of depth 1.
    target.GetTransform().SetLocalEulerAngles({0, c.targetTurnY, 0});
    AddShape(target, c.targetShape, c.targetSize).SetTrigger(c.targetIsTrigger);
    Log(target);

    SceneObject& mover = Object("mover", {0, 0, kStart});
    AddShape(mover, c.moverShape, {0.5f, 0, 0}).SetTrigger(c.moverIsTrigger);
    auto& body = mover.AddComponent<Rigidbody>();
    // MovePosition and direct placement are tried on a kinematic body, velocity on a dynamic one.
    body.SetKinematic(c.motion != Motion::Velocity);
    body.SetUseGravity(false);
    Log(mover);
    if (c.motion == Motion::Velocity) {
        // A position computed from the step number makes up for a step the driver missed, but a
        // velocity does not: without this the body would stay 0.1 behind and enter one step late.
        body.SetVelocity({0, 0, kPerStep * 60.0f});  // the driver starts after the first step
    }
    mover.AddComponent<testing::StepDriver>().action = [&, motion = c.motion](int64_t step) {
        // Where the mover should be once this step is done, for example z = 4.05 for step 40.
        // Being computed afresh, it gathers no rounding error from step to step.
        const glm::vec3 at(0, 0, kStart + kPerStep * static_cast<float>(step));
        switch (motion) {
            case Motion::MovePosition:
                body.MovePosition(at);
                break;
            case Motion::Transform:
                mover.GetTransform().SetPosition(at);
                break;
            case Motion::Velocity:
                // Set again before the step, so that a change the simulation made to the velocity
                // cannot build up over the run and shift the exit step.
                body.SetVelocity({0, 0, kPerStep * 60.0f});
                break;
        }
    };

    // Goes 15 steps past the latest exit in the table, 65, so that stray lines after an exit would
    // show up in the comparison.
    Steps(80);

    EXPECT_EQ(Of("mover"), Crossing("mover", "target", c.enter, c.exit));
    EXPECT_EQ(Of("target"), Crossing("target", "mover", c.enter, c.exit));
    // Expected at 0.05 + 8 = 8.05. A mover that was pushed or held back by the other shape would
    // end elsewhere, so this also shows that a trigger pair causes no collision response.
    EXPECT_NEAR(mover.GetTransform().Position().z, kStart + 80 * kPerStep, 1e-3f);
}

// The case name becomes part of the test name, so it has to be unique in its table and made of
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Physics, TriggerCrossingTest, ::testing::ValuesIn(kCrossings),
                         [](const auto& info) { return std::string(info.param.name); });

// Changes of size and placement made between steps count from the next step. The capsule
// stands at z = 3 (its body at z = 2 when the capsule sits on a child one unit ahead), 2 from a
// box trigger of depth 1 at z = 5; each change brings them to overlap at step 10, and undoing
// it parts them at step 20.
struct ResizeCase {
    const char* name;
    // True puts the capsule on a child of a dynamic body; false puts it on the kinematic body's
    // own object.
    bool onChild;
    // Called with true to bring the shapes together and with false to part them again, both times
    // between steps.
    std::function<void(CapsuleCollider&, BoxCollider&, bool grow)> change;
};

void PrintTo(const ResizeCase& c, std::ostream* os) {
    *os << c.name;
}

// The gate's near face is at z = 4.5 and the capsule, centred at 3 with radius 0.5, ends at 3.5. A
// radius of 1.6 takes it to 4.6, just inside the gate.
const ResizeCase kResizes[] = {
    {"CapsuleRadius", false,
     [](CapsuleCollider& c, BoxCollider&, bool grow) { c.SetRadius(grow ? 1.6f : 0.5f); }},
    {"CompoundCapsuleRadius", true,
     [](CapsuleCollider& c, BoxCollider&, bool grow) { c.SetRadius(grow ? 1.6f : 0.5f); }},
    {"CapsuleRadiusAndHeightLikeTheCandy", true,
     [](CapsuleCollider& c, BoxCollider&, bool grow) {
         const float r = grow ? 1.6f : 0.5f;
         c.SetRadius(r);
         // The height follows the radius, 4 for 1.6 and 1.25 for 0.5, so two properties change
         // between the same two steps. The capsule is upright, so its reach along z still comes
         // from the radius alone.
         c.SetHeight(2.5f * r);
     }},
    {"LyingCapsuleHeight", false,
     [](CapsuleCollider& c, BoxCollider&, bool grow) {
         c.SetDirection(CapsuleDirection::Z);
         // Lying along z, half the height is the reach: 4 takes the front end to z = 5, past the
         // face at 4.5, while 1 is twice the radius and leaves a ball ending at 3.5.
         c.SetHeight(grow ? 4.0f : 1.0f);
     }},
    {"CapsuleCenter", false,
     [](CapsuleCollider& c, BoxCollider&, bool grow) {
         // Moves the capsule inside its object, which stays where it is: the centre goes from z =
         // 3 to 4.5 and the front to 5.
         c.SetCenter({0, 0, grow ? 1.5f : 0.0f});
     }},
    {"CompoundCapsuleCenter", true,
     [](CapsuleCollider& c, BoxCollider&, bool grow) {
         c.SetCenter({0, 0, grow ? 1.5f : 0.0f});
     }},
    {"TriggerSize", false,
     [](CapsuleCollider&, BoxCollider& b, bool grow) {
         // Here the gate grows towards the capsule: a depth of 5 spans z = 2.5 to 7.5 and covers
         // the capsule's front at 3.5, while a depth of 1 starts at 4.5.
         b.SetSize({2, 2, grow ? 5.0f : 1.0f});
     }},
};

class ResizeTest : public testing::PhysicsTest, public ::testing::WithParamInterface<ResizeCase> {};

TEST_P(ResizeTest, TakesEffectByTheNextStep) {
    const ResizeCase& c = GetParam();
    SceneObject& gate = Object("gate", {0, 0, 5});
    auto& box = gate.AddComponent<BoxCollider>();
    box.SetSize({2, 2, 1});
    box.SetTrigger(true);
    Log(gate);

    // In the child case the body at 2 plus the part's local 1 puts the capsule at z = 3, the same
    // place as in the plain case, so one set of numbers serves both.
    SceneObject& body = Object("body", {0, 0, c.onChild ? 2.0f : 3.0f});
    auto& rb = body.AddComponent<Rigidbody>();
    rb.SetUseGravity(false);
    rb.SetKinematic(!c.onChild);
    SceneObject& holder = c.onChild ? Object("part", {0, 0, 1}, &body.GetTransform()) : body;
    // In the plain case `holder` is the body itself and gets its log further down; a second log
    // here would double its lines.
    if (c.onChild) {
        Log(body);
    }
    auto& capsule = holder.AddComponent<CapsuleCollider>();
    capsule.SetRadius(0.5f);
    // Compared as std::string because == on two char pointers would compare addresses, not text.
    // The lying case starts in the very state that its change with `grow` false restores.
    capsule.SetHeight(c.name == std::string("LyingCapsuleHeight") ? 1.0f : 2.0f);
    if (c.name == std::string("LyingCapsuleHeight")) {
        capsule.SetDirection(CapsuleDirection::Z);
    }
    Log(holder);

    // Stopping at 9 makes step 10 the first to see the larger shape, and stopping at 19 makes step
    // 20 the first to see the smaller one. The steps up to 25 would reveal a late or repeated
    // line.
    StepTo(9);
    c.change(capsule, box, true);
    StepTo(19);
    c.change(capsule, box, false);
    StepTo(25);

    // The gate names the object that holds the collider, which in the child case is the part and
    // not the body.
    EXPECT_EQ(Of("gate"), Crossing("gate", holder.Name(), 10, 20));
    EXPECT_EQ(Of(holder.Name()), Crossing(holder.Name(), "gate", 10, 20));
    if (c.onChild) {
        // The body's own object hears about its part's contacts too.
        EXPECT_EQ(Of("body"), Crossing("body", "gate", 10, 20));
        EXPECT_EQ(capsule.AttachedRigidbody(), &rb);
    }
}

INSTANTIATE_TEST_SUITE_P(Physics, ResizeTest, ::testing::ValuesIn(kResizes),
                         [](const auto& info) { return std::string(info.param.name); });

using ContactDeliveryTest = testing::PhysicsTest;

// The runner's arrangement: a moving body with its own capsule and a candy capsule on a child,
// passing a gate. Each collider reports to its own object, the child's also to the body's.
TEST_F(ContactDeliveryTest, CompoundContactsReachThePartAndTheBody) {
    SceneObject& gate = Object("gate", {0, 0, 5});
    auto& box = gate.AddComponent<BoxCollider>();
    box.SetSize({2, 2, 1});
    box.SetTrigger(true);
    Log(gate);

    // Its own capsule spans x from -3.5 to -2.5 while the gate spans -1 to 1, so the two cannot
    // touch and the runner's lines have to come from the candy.
    SceneObject& runner = Object("runner", {-3, 0, kStart});
    auto& rb = runner.AddComponent<Rigidbody>();
    rb.SetUseGravity(false);
    runner.AddComponent<CapsuleCollider>().SetRadius(0.5f);
    Log(runner);
    // Given here as well as in the driver, so that the first step already moves by 0.1 even if the
    // driver has not begun to run.
    rb.SetVelocity({0, 0, 6});
    runner.AddComponent<testing::StepDriver>().action = [&](int64_t) { rb.SetVelocity({0, 0, 6}); };
    // The candy sits 3 to the right, in front of the gate; the runner's own capsule passes
    // beside it.
    SceneObject& candy = Object("candy", {3, 0, 0}, &runner.GetTransform());
    candy.AddComponent<CapsuleCollider>().SetRadius(0.5f);
    Log(candy);

    Steps(80);

    EXPECT_EQ(Of("candy"), testing::PhysicsTest::Crossing("candy", "gate", 40, 60));
    EXPECT_EQ(Of("runner"), testing::PhysicsTest::Crossing("runner", "gate", 40, 60));
    // The gate has one sequence, naming the candy: a contact is passed up to the body on the
    // part's side, but is not reported to the gate a second time under the body's name.
    EXPECT_EQ(Of("gate"), testing::PhysicsTest::Crossing("gate", "candy", 40, 60));
    // The child's offset of 3 cancels the runner's -3. A drift in x would mean that the trigger
    // had pushed or turned the body.
    EXPECT_NEAR(candy.GetTransform().Position().x, 0.0f, 1e-5f);
}

TEST_F(ContactDeliveryTest, CollisionsReachThePartAndTheBody) {
    // Half the height of 1 below zero, so the top surface lies at y = 0.
    SceneObject& ground = Object("ground", {0, -0.5f, 0});
    ground.AddComponent<BoxCollider>().SetSize({20, 1, 20});
    Log(ground);
    world->SetGravity({0, -9.81f, 0});

    SceneObject& body = Object("body", {0, 2, 0});
    body.AddComponent<Rigidbody>();
    Log(body);
    // Starts at y = 2 - 0.5 = 1.5, so the sphere's bottom is 1 above the ground. The fall takes
    // about 0.45 seconds, or 27 of the 90 steps, which leaves time to come to rest.
    SceneObject& foot = Object("foot", {0, -0.5f, 0}, &body.GetTransform());
    auto& sphere = foot.AddComponent<SphereCollider>();
    sphere.SetRadius(0.5f);
    Collision seen;
    // Tells a delivered collision from the default one in `seen`, and stops the test before the
    // fields are read if the hook did not run.
    bool hit = false;
    Log(foot).onHit = [&](const Collision& c) {
        seen = c;
        hit = true;
    };

    Steps(90);

    ASSERT_TRUE(hit);
    // The collision is told from the foot's side: its own sphere is `thisCollider` and the
    // ground's box is `collider`. The other side's rigidbody is null because the ground has none.
    EXPECT_EQ(seen.thisCollider, &sphere);
    EXPECT_EQ(seen.collider, ground.GetComponent<BoxCollider>());
    EXPECT_EQ(seen.rigidbody, nullptr);
    // An assertion and not an expectation, because points[0] is read next.
    ASSERT_GT(seen.contactCount, 0u);
    EXPECT_NEAR(seen.points[0].normal.y, 1.0f, 1e-3f);  // from the ground towards the foot
    EXPECT_NEAR(seen.points[0].point.y, 0.0f, 0.05f);
    // The sign is that of the other side's velocity minus the foot's own. After a fall of 1 the
    // foot moves at about -4.4, so the ground appears to come up at about 4.4; the bound is loose
    // on purpose of the rounding to whole steps.
    EXPECT_GT(seen.relativeVelocity.y, 1.0f);  // the ground comes at the falling foot
    const Lines foot_lines = Of("foot");
    const Lines body_lines = Of("body");
    // One line means one landing without a bounce that broke the contact. The log overrides no
    // hook for a continuing collision, so resting adds no lines.
    ASSERT_EQ(foot_lines.size(), 1u);
    ASSERT_EQ(body_lines.size(), 1u);
    EXPECT_NE(foot_lines[0].find("foot:hit ground"), std::string::npos);
    EXPECT_NE(body_lines[0].find("body:hit ground"), std::string::npos);
    ASSERT_EQ(Of("ground").size(), 1u);
    EXPECT_NE(Of("ground")[0].find("ground:hit foot"), std::string::npos);
    // Resting on the ground: the sphere's bottom at 0.
    EXPECT_NEAR(foot.GetTransform().Position().y, 0.5f, 0.05f);

    // Lifted away by game code: the contact ends at the next step.
    body.GetTransform().SetPosition({0, 5, 0});
    // The move itself writes nothing; the step after it notices the gap. With 90 steps done the
    // line carries 91.
    const int64_t lifted = world->StepCount() + 1;
    Steps(1);
    const Lines leave = Of("foot");
    ASSERT_EQ(leave.size(), 2u);
    EXPECT_EQ(leave[1], fmt::format("{} foot:leave ground", lifted));
}

TEST_F(ContactDeliveryTest, DisabledFloorEndsTheCollisionAtOnce) {
    world->SetGravity({0, -9.81f, 0});
    SceneObject& ground = Object("ground", {0, -0.5f, 0});
    auto& floor = ground.AddComponent<BoxCollider>();
    floor.SetSize({20, 1, 20});
    SceneObject& ball = Object("ball", {0, 0.6f, 0});
    ball.AddComponent<SphereCollider>();
    ball.AddComponent<Rigidbody>();
    Log(ball);

    // Long enough for the ball to settle and fall asleep after its drop of 0.1. Sleep is asserted
    // because what follows is about a body that is no longer being simulated.
    StepTo(200);
    ASSERT_TRUE(ball.GetComponent<Rigidbody>()->IsSleeping());
    // No step runs between this call and the check below, so the leave has to be delivered inside
    // SetEnabled, and it carries the count of the last finished step, 200.
    floor.SetEnabled(false);
    const Lines lines = Of("ball");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0].find("ball:hit ground"), std::string::npos);
    EXPECT_EQ(lines[1], "200 ball:leave ground");

    // Woken by the loss of what held it, it falls.
    StepTo(230);
    // Still two lines: the steps after the change must not report the same ending again. Half a
    // second of free fall is about 1.2, which takes the ball from 0.5 to well below 0.
    EXPECT_EQ(Of("ball").size(), 2u);
    EXPECT_LT(ball.GetTransform().Position().y, 0.0f);
}

// Ending a contact by disabling or removing one side, with a capsule standing inside a
// trigger since the first step; the change is made after step 5 (or during a hook).
struct EndCase {
    const char* name;
    // Called between steps 5 and 6.
    std::function<void(SceneObject& mover, SceneObject& gate)> end;
    Lines moverLines;  // after its stays of steps 1 to 5 (and 6 where the end waits)
    Lines gateLines;
    bool reenable;  // the mover's collider comes back after step 10
};

void PrintTo(const EndCase& c, std::ostream* os) {
    *os << c.name;
}

// The number tells how an ending is noticed. Disabling, deactivating or destroying a collider at
// once reports the exit inside the call, while the count is still 5; losing the body or changing
// the layer is found by step 6. Destroy waits for the end of the frame, so step 6 still gives a
// stay and the exit follows with the same number. A deactivated mover hears nothing of its own
// exit.
const EndCase kEnds[] = {
    {"ColliderDisabled",
     [](SceneObject& m, SceneObject&) { m.GetComponent<Collider>()->SetEnabled(false); },
     {"5 mover:exit gate", "11 mover:enter gate", "11 mover:stay gate", "12 mover:stay gate"},
     {"5 gate:exit mover", "11 gate:enter mover", "11 gate:stay mover", "12 gate:stay mover"},
     true},
    {"ObjectDeactivated",
     [](SceneObject& m, SceneObject&) { m.SetActive(false); },
     {},
     {"5 gate:exit mover"},
     false},
    {"BodyDisabled",
     [](SceneObject& m, SceneObject&) { m.GetComponent<Rigidbody>()->SetEnabled(false); },
     // A collider without a body is static: static against static never meets.
     {"6 mover:exit gate"},
     {"6 gate:exit mover"},
     false},
    {"ObjectDestroyedAtFrameEnd",
     [](SceneObject& m, SceneObject&) { Destroy(m); },
     {"6 mover:stay gate"},
     {"6 gate:stay mover", "6 gate:exit mover"},
     false},
    {"ObjectDestroyedAtOnce",
     [](SceneObject& m, SceneObject&) { DestroyImmediate(m); },
     {},
     {"5 gate:exit mover"},
     false},
    {"ColliderDestroyedAtOnce",
     [](SceneObject& m, SceneObject&) { DestroyImmediate(*m.GetComponent<Collider>()); },
     {"5 mover:exit gate"},
     {"5 gate:exit mover"},
     false},
    {"TriggerDisabled",
     [](SceneObject&, SceneObject& g) { g.GetComponent<Collider>()->SetEnabled(false); },
     {"5 mover:exit gate"},
     {"5 gate:exit mover"},
     false},
    {"LayerStopsColliding",
     [](SceneObject& m, SceneObject&) { m.SetLayer(9); },
     {"6 mover:exit gate"},
     {"6 gate:exit mover"},
     false},
};

class EndContactTest : public testing::PhysicsTest,
                       public ::testing::WithParamInterface<EndCase> {};

TEST_P(EndContactTest, ExitIsDeliveredOnce) {
    const EndCase& c = GetParam();
    // Matters to the layer case alone, where the mover is put on layer 9; the rule has to be there
    // before that change is made.
    world->SetLayersCollide(0, 9, false);
    SceneObject& gate = Object("gate", {0, 0, 5});
    auto& box = gate.AddComponent<BoxCollider>();
    box.SetSize({2, 2, 1});
    box.SetTrigger(true);
    Log(gate);
    // Centred on the gate, so the first step finds them overlapping. The body is kinematic and
    // nothing moves it, so an ending can come just from the case's own action.
    SceneObject& mover = Object("mover", {0, 0, 5});
    mover.AddComponent<CapsuleCollider>();
    mover.AddComponent<Rigidbody>().SetKinematic(true);
    Log(mover);

    // Taken before the end runs, because some cases destroy the mover and leave the reference
    // dangling.
    const ObjectId moverId = mover.Id();
    StepTo(5);
    c.end(mover, gate);
    StepTo(10);
    // Guards the access to `mover` too: the case that sets the flag keeps the object alive.
    if (c.reenable) {
        mover.GetComponent<Collider>()->SetEnabled(true);
    }
    // Two steps after the collider's return: step 11 gives a fresh enter with its stay, step 12 a
    // plain stay. In the other cases these steps must add nothing.
    StepTo(12);

    Lines moverExpected;
    Lines gateExpected;
    // Common beginning of the cases: an enter at step 1 and stays for steps 1 to 5. The case's own
    // lines are appended to it.
    for (int step = 1; step <= 5; ++step) {
        if (step == 1) {
            moverExpected.push_back("1 mover:enter gate");
            gateExpected.push_back("1 gate:enter mover");
        }
        moverExpected.push_back(fmt::format("{} mover:stay gate", step));
        gateExpected.push_back(fmt::format("{} gate:stay mover", step));
    }
    moverExpected.insert(moverExpected.end(), c.moverLines.begin(), c.moverLines.end());
    gateExpected.insert(gateExpected.end(), c.gateLines.begin(), c.gateLines.end());
    EXPECT_EQ(Of("gate"), gateExpected);
    // Cases that destroy the mover are judged by the gate's lines alone.
    if (Object::IsAlive(moverId)) {
        EXPECT_EQ(Of("mover"), moverExpected);
    }
}

INSTANTIATE_TEST_SUITE_P(Physics, EndContactTest, ::testing::ValuesIn(kEnds),
                         [](const auto& info) { return std::string(info.param.name); });

// The game's own case: a gate turns its collider off when touched, inside the enter hook.
TEST_F(ContactDeliveryTest, ColliderDisabledInsideItsEnterHookEndsOnceForBothSides) {
    SceneObject& gate = Object("gate", {0, 0, 5});
    auto& box = gate.AddComponent<BoxCollider>();
    box.SetSize({2, 2, 1});
    box.SetTrigger(true);
    // The disabling happens while step 1 is still delivering contacts. The exit is written from
    // inside the enter hook, and the stay that would normally follow in that step has to be
    // dropped.
    Log(gate).onEnter = [&](Collider&) { box.SetEnabled(false); };
    SceneObject& mover = Object("mover", {0, 0, 5});
    mover.AddComponent<CapsuleCollider>();
    mover.AddComponent<Rigidbody>().SetKinematic(true);
    Log(mover);

    Steps(3);

    // The gate enabled first, so it hears first; the mover never hears of a contact that ended
    // before its turn.
    EXPECT_EQ(journal, (Lines{"1 gate:enter mover", "1 gate:exit mover"}));
}

TEST_F(ContactDeliveryTest, ColliderDestroyedInsideItsEnterHookEndsForTheSideThatHeard) {
    // Made before the gate, the reverse of the test above, so that the mover hears first and
    // destroys the other side before that side's turn.
    SceneObject& mover = Object("mover", {0, 0, 5});
    mover.AddComponent<CapsuleCollider>();
    mover.AddComponent<Rigidbody>().SetKinematic(true);
    SceneObject& gate = Object("gate", {0, 0, 5});
    auto& box = gate.AddComponent<BoxCollider>();
    box.SetSize({2, 2, 1});
    box.SetTrigger(true);
    Log(gate);
    // `other` is gone once this returns; the log has already written its line by then. The gate's
    // own log is destroyed with it, so the gate cannot appear as a writer.
    Log(mover).onEnter = [&](Collider& other) { DestroyImmediate(other.Owner()); };

    Steps(3);

    // The whole journal is compared, not one object's lines, so the absence of the gate is checked
    // too. The two further steps show that nothing is delivered again for the destroyed collider.
    EXPECT_EQ(journal, (Lines{"1 mover:enter gate", "1 mover:exit gate"}));
}

TEST_F(ContactDeliveryTest, ComponentsMadeBeforeTheWorldJoinIt) {
    // Leaves no world while the objects below are made, so the new world has to take up components
    // that already exist.
    world.reset();
    SceneObject& gate = Object("gate", {0, 0, 5});
    gate.AddComponent<BoxCollider>().SetTrigger(true);
    Log(gate);
    SceneObject& mover = Object("mover", {0, 0, 5});
    mover.AddComponent<SphereCollider>();
    mover.AddComponent<Rigidbody>().SetKinematic(true);
    MakeWorld();

    Steps(1);

    // Counting starts afresh with the new world. The mover has no log, so the gate's lines are the
    // whole journal.
    EXPECT_EQ(journal, (Lines{"1 gate:enter mover", "1 gate:stay mover"}));
}

TEST_F(ContactDeliveryTest, SleepingBodyInsideATriggerKeepsStaying) {
    world->SetGravity({0, -9.81f, 0});
    SceneObject& ground = Object("ground", {0, -0.5f, 0});
    ground.AddComponent<BoxCollider>().SetSize({20, 1, 20});
    // Spans y from 0 to 2, so the ball is inside from its start at 0.6 down to its rest at 0.5.
    // The ground touches the zone's lower face, but two static colliders do not report each other.
    SceneObject& zone = Object("zone", {0, 1, 0});
    auto& box = zone.AddComponent<BoxCollider>();
    box.SetSize({4, 2, 4});
    box.SetTrigger(true);
    Log(zone);
    SceneObject& ball = Object("ball", {0, 0.6f, 0});
    ball.AddComponent<SphereCollider>();
    auto& rb = ball.AddComponent<Rigidbody>();

    Steps(400);

    EXPECT_TRUE(rb.IsSleeping());
    const Lines lines = Of("zone");
    // One enter plus a stay for each of the 400 steps. If sleep cut the stays short, the count
    // would fall below 401.
    ASSERT_EQ(lines.size(), 401u);
    EXPECT_EQ(lines.front(), "1 zone:enter ball");
    EXPECT_EQ(lines.back(), "400 zone:stay ball");
}

TEST_F(ContactDeliveryTest, ReparentedColliderMovesToItsNewBody) {
    SceneObject& a = Object("a", {0, 0, 0});
    a.AddComponent<Rigidbody>().SetUseGravity(false);
    SceneObject& b = Object("b", {10, 0, 0});
    auto& rbB = b.AddComponent<Rigidbody>();
    rbB.SetUseGravity(false);
    SceneObject& part = Object("part", {0, 0, 1}, &a.GetTransform());
    auto& sphere = part.AddComponent<SphereCollider>();
    // Lets the part take its place in a's body first, so that the change of parent has something
    // to undo.
    Steps(1);
    EXPECT_EQ(sphere.AttachedRigidbody(), a.GetComponent<Rigidbody>());

    // With false the local offset of (0, 0, 1) is kept, so the part jumps to (10, 0, 1) beside its
    // new body.
    part.GetTransform().SetParent(&b.GetTransform(), false);
    rbB.SetVelocity({0, 6, 0});
    // Contact begins above 3.05 - 1 = 2.05. The part is at 2.0 after step 21 and at 2.1 after step
    // 22, so neither step ends on the boundary.
    SceneObject& gate = Object("gate", {10, 3.05f, 1});
    gate.AddComponent<BoxCollider>().SetTrigger(true);
    Log(gate);
    Steps(60);

    EXPECT_EQ(sphere.AttachedRigidbody(), &rbB);
    // The part rides with b, 0.1 up per step from step 2: it is within 1 of the gate's centre
    // (radius 0.5, half size 0.5) from y 2.1, after step 22.
    ASSERT_FALSE(Of("gate").empty());
    EXPECT_EQ(Of("gate").front(), "22 gate:enter part");
}

// Identical inputs, identical contacts: a pile of bodies dropped on a floor with triggers and
// a kinematic sweeper, twice, each time in a fresh scene and world.
class DeterminismTest : public testing::PhysicsTest {
protected:
    // Builds the scene from nothing, runs it and returns the journal followed by the final
    // positions. Objects are created in the same order with the same values in each run, since the
    // order of creation can affect the order of delivery.
    Lines Run() {
        Scene::Active().Clear();
        world.reset();
        // Comes after the scene is cleared, because departing colliders can still write exits that
        // belong to the earlier run.
        journal.clear();
        Time::Reset();
        MakeWorld();
        world->SetGravity({0, -9.81f, 0});
        SceneObject& floor = Object("floor", {0, -0.5f, 0});
        floor.AddComponent<BoxCollider>().SetSize({30, 1, 30});
        Log(floor);
        for (int i = 0; i < 4; ++i) {
            // Centres at x = -4.5, -1.5, 1.5 and 4.5 with a width of 2.5 leave gaps of 0.5, so a
            // body moving sideways can leave one zone and enter the next.
            SceneObject& zone = Object(fmt::format("zone{}", i), {-4.5f + 3.0f * i, 1, 0});
            auto& box = zone.AddComponent<BoxCollider>();
            box.SetSize({2.5f, 2, 8});
            box.SetTrigger(true);
            Log(zone);
        }
        std::vector<Rigidbody*> bodies;
        // Starting heights run from 1 to 14.5, so the landings are spread over time and later
        // bodies fall onto earlier ones. Shapes repeat every 3 and masses every 4, so a pairing of
        // the two recurs after 12 bodies.
        for (int i = 0; i < 16; ++i) {
            SceneObject& o = Object(fmt::format("b{}", i),
                                    {-3.0f + 0.37f * i, 1.0f + 0.9f * i, 0.21f * (i % 5)});
            if (i % 3 == 0) {
                o.AddComponent<BoxCollider>().SetSize({0.8f, 0.8f, 0.8f});
            } else if (i % 3 == 1) {
                o.AddComponent<SphereCollider>().SetRadius(0.45f);
            } else {
                o.AddComponent<CapsuleCollider>().SetRadius(0.3f);
            }
            o.GetTransform().SetLocalEulerAngles({7.0f * i, 11.0f * i, 3.0f * i});
            auto& rb = o.AddComponent<Rigidbody>();
            rb.SetMass(0.5f + 0.25f * (i % 4));
            bodies.push_back(&rb);
            Log(o);
        }
        SceneObject& sweeper = Object("sweeper", {-8, 0.5f, 0});
        sweeper.AddComponent<BoxCollider>().SetSize({0.5f, 1, 6});
        auto& kinematic = sweeper.AddComponent<Rigidbody>();
        kinematic.SetKinematic(true);
        sweeper.AddComponent<testing::StepDriver>().action = [&kinematic](int64_t step) {
            // Moves 0.05 per step, from x = -8 to 4 over the 240 steps, which drives it through
            // the pile.
            kinematic.MovePosition({-8.0f + 0.05f * static_cast<float>(step), 0.5f, 0});
        };
        Steps(240);
        Lines out = journal;
        for (Rigidbody* rb : bodies) {
            const glm::vec3 p = rb->Position();
            // Hexadecimal floats show the exact value, so a difference in the last bit makes the
            // lines differ where rounded decimals would hide it.
            out.push_back(fmt::format("{} at {:a} {:a} {:a}", rb->Name(), p.x, p.y, p.z));
        }
        return out;
    }
};

TEST_F(DeterminismTest, TwoRunsGiveTheSameContacts) {
    const Lines first = Run();
    const Lines second = Run();
    // The run has to be eventful for the comparison to mean something.
    EXPECT_GT(
        std::count_if(first.begin(), first.end(),
                      [](const std::string& l) { return l.find(":hit") != std::string::npos; }),
        16);
    // Exits need bodies that leave a zone again, which shows that the pile was really stirred and
    // did not just drop into place.
    EXPECT_GT(
        std::count_if(first.begin(), first.end(),
                      [](const std::string& l) { return l.find(":exit") != std::string::npos; }),
        4);
    // Compares order as well as content, over contacts and final positions.
    EXPECT_EQ(first, second);
}

}  // namespace
}  // namespace engine

namespace engine {
namespace {

// A static trigger keeps its placement between steps until a transform on its way to the root
// changes: moving the trigger itself, its parent or its grandparent onto a resting body starts
// the crossing on the next step.
using StaticPlacementTest = testing::PhysicsTest;

TEST_F(StaticPlacementTest, MovingAnyTransformAboveAStaticTriggerMovesIt) {
    // One pass for each link of the chain: 0 moves the gate, 1 its parent, 2 its grandparent.
    for (int moved = 0; moved < 3; ++moved) {
        SCOPED_TRACE(moved);
        // The two objects below it have zero offsets, so the gate's world position is x = 20, far
        // from the ball at the origin.
        SceneObject& top = Object("top", {20, 0, 0});
        SceneObject& middle = Object("middle", {0, 0, 0}, &top.GetTransform());
        SceneObject& gate = Object("gate", {0, 0, 0}, &middle.GetTransform());
        auto& box = gate.AddComponent<BoxCollider>();
        box.SetSize({2, 2, 2});
        box.SetTrigger(true);
        SceneObject& ball = Object("ball");
        ball.AddComponent<Rigidbody>().SetUseGravity(false);
        ball.AddComponent<SphereCollider>().SetRadius(0.5f);
        Log(ball);
        // Gives the world time to take in the gate's first placement, so that the move below has
        // to replace a placement already in use.
        Steps(3);
        EXPECT_TRUE(Of("ball").empty());
        // One of the three takes the gate 20 back, onto the ball.
        SceneObject* const chain[] = {&gate, &middle, &top};
        // The gate and the middle go to -20 and cancel the top's 20; the top itself goes to 0. In
        // each pass the gate ends on the ball.
        chain[moved]->GetTransform().SetLocalPosition(moved == 2 ? glm::vec3(0.0f)
                                                                 : glm::vec3(-20, 0, 0));
        // The world is kept between passes and a pass takes 3 + 1 + 1 steps, so this is 4, then 9,
        // then 14.
        const int64_t next = world->StepCount() + 1;
        Steps(1);
        EXPECT_EQ(Of("ball"), (Lines{fmt::format("{} ball:enter gate", next),
                                     fmt::format("{} ball:stay gate", next)}));
        ActiveScene().Clear();
        // Follows the clearing of the scene, so that exits written by it do not reach the next
        // pass, which expects no lines before its move.
        journal.clear();
        Steps(1);
    }
}

}  // namespace
}  // namespace engine
