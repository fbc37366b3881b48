// Counts every heap allocation of this test binary, Bullet's included (it allocates through its
// own hook, not operator new), so that a running world can be shown to make none per step.
#include <LinearMath/btAlignedAllocator.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <new>
#include <vector>

#include "physics_fixture.h"
#include "support/allocation_counter.h"

using engine::testing::allocations;
using engine::testing::counting;

namespace {
// Bullet's own allocator, counted the same way.
void* BulletAllocate(std::size_t size) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(size);
}
void BulletFree(void* memory) {
    std::free(memory);
}
}  // namespace

namespace engine {
namespace {

// Counts contact hooks without writing anything.
class ContactCounter : public Component {
    FLOSS_OBJECT(ContactCounter, Component, "Tests.ContactCounter")

public:
    static inline long count = 0;
    void OnTriggerEntered(Collider&) override { ++count; }
    void OnTriggerStaying(Collider&) override { ++count; }
    void OnTriggerExited(Collider&) override { ++count; }
    void OnCollisionEntered(const Collision&) override { ++count; }
    void OnCollisionExited(const Collision&) override { ++count; }
};

class StepAllocationTest : public testing::PhysicsTest {
protected:
    void SetUp() override {
        PhysicsTest::SetUp();
        btAlignedAllocSetCustom(&BulletAllocate, &BulletFree);
    }

    // One fixed step as the player loop runs it.
    void Step() {
        ActiveScene().RunPhysicsStep();
        world->PhysicsStep(1.0f / 60.0f);
        world->AfterPhysicsStep();
    }
};

TEST_F(StepAllocationTest, SteadyStepsAllocateNothing) {
    world->SetGravity({0, -9.81f, 0});
    SceneObject& ground = Object("ground", {0, -0.5f, 0});
    ground.AddComponent<BoxCollider>().SetSize({40, 1, 40});
    for (int i = 0; i < 9; ++i) {
        SceneObject& gate = Object("gate", {0, 1, 2.0f * static_cast<float>(i)});
        auto& box = gate.AddComponent<BoxCollider>();
        box.SetSize({3, 2, 0.5f});
        box.SetTrigger(true);
        gate.AddComponent<ContactCounter>();
    }
    // A runner going back and forth through the gates, its candy growing and shrinking.
    SceneObject& runner = Object("runner", {0, 1, -2});
    auto& body = runner.AddComponent<Rigidbody>();
    body.SetUseGravity(false);
    runner.AddComponent<CapsuleCollider>();
    runner.AddComponent<ContactCounter>();
    SceneObject& candy = Object("candy", {1, 0, 0.5f}, &runner.GetTransform());
    auto& roll = candy.AddComponent<CapsuleCollider>();
    candy.AddComponent<ContactCounter>();
    // A kinematic post sweeping across the last gate, and a mesh plate remade every step. (The
    // post keeps clear of the runner: Bullet itself allocates a little whenever a body made of
    // several colliders starts a new pair with a solid.)
    SceneObject& post = Object("post", {-3, 1, 16});
    auto& kinematic = post.AddComponent<Rigidbody>();
    kinematic.SetKinematic(true);
    post.AddComponent<SphereCollider>();
    post.AddComponent<ContactCounter>();
    SceneObject& plate = Object("plate", {0, 0, 6});
    auto& mesh = plate.AddComponent<MeshCollider>();
    mesh.SetTrigger(true);
    std::vector<glm::vec3> vertices = {{-1, 0, -1}, {1, 0, -1}, {1, 0, 1}, {-1, 0, 1}};
    const std::vector<uint32_t> triangles = {0, 2, 1, 0, 3, 2};
    // Balls resting on the ground.
    for (int i = 0; i < 4; ++i) {
        SceneObject& ball = Object("ball", {5.0f + 1.5f * static_cast<float>(i), 0.5f, 0});
        ball.AddComponent<SphereCollider>();
        ball.AddComponent<Rigidbody>();
        ball.AddComponent<ContactCounter>();
    }
    runner.AddComponent<testing::StepDriver>().action = [&](int64_t step) {
        const float phase = static_cast<float>(step % 240) / 240.0f * 6.2831853f;
        body.SetVelocity({0, 0, 12.0f * std::cos(phase)});
        roll.SetRadius(0.4f + 0.3f * std::sin(phase));
        roll.SetHeight(2.5f * roll.Radius());
        kinematic.MovePosition({-3.0f + 6.0f * std::abs(std::sin(phase)), 1, 16});
        for (size_t v = 0; v < vertices.size(); ++v) {
            vertices[v].y = 0.5f + std::sin(phase + static_cast<float>(v));
        }
        mesh.SetMesh(vertices, triangles);
    };

    ActiveScene().RunFirstFrames();
    for (int i = 0; i < 480; ++i) {
        Step();
    }
    ContactCounter::count = 0;
    const long before = allocations.load();
    for (int i = 0; i < 480; ++i) {
        Step();
    }
    const long made = allocations.load() - before;

    EXPECT_GT(ContactCounter::count, 500);  // a busy run, not an idle one
    EXPECT_EQ(made, 0);
}

// Contacts rising above every earlier step's count, as when bodies bunch up on a busy floor:
// each landing adds a contact the world has not had room for before. Balls hover just above the
// ground (their bounds already meet it, so Bullet has the pairs) and drop one by one.
TEST_F(StepAllocationTest, ContactsBeyondAnyEarlierStepAllocateNothing) {
    SceneObject& ground = Object("ground", {0, -0.5f, 0});
    ground.AddComponent<BoxCollider>().SetSize({60, 1, 60});
    ground.AddComponent<ContactCounter>();
    constexpr int kBalls = 24;
    std::vector<Rigidbody*> balls;
    for (int i = 0; i < kBalls; ++i) {
        SceneObject& ball = Object("ball", {-18.0f + 1.5f * static_cast<float>(i), 0.53f, 0});
        ball.AddComponent<SphereCollider>();
        auto& body = ball.AddComponent<Rigidbody>();
        body.SetUseGravity(false);
        ball.AddComponent<ContactCounter>();
        balls.push_back(&body);
    }
    world->SetGravity({0, -9.81f, 0});
    ActiveScene().RunFirstFrames();
    for (int i = 0; i < 30; ++i) {
        Step();
    }
    ContactCounter::count = 0;
    const long before = allocations.load();
    for (int i = 0; i < 4 * kBalls + 20; ++i) {
        if (i % 4 == 0 && i / 4 < kBalls) {
            Rigidbody& ball = *balls[static_cast<size_t>(i / 4)];
            ball.SetUseGravity(true);
            ball.WakeUp();
        }
        Step();
    }
    const long made = allocations.load() - before;

    EXPECT_EQ(ContactCounter::count, 2 * kBalls);  // every ball landed, both sides told
    EXPECT_EQ(made, 0);
}

// Bodies that leave the world and come back (the next level's, a pooled object's) take the
// records removed ones left, with their lists and their entries in the lookup by object. Only
// operator new is counted: Bullet's own objects are remade and come from its free lists in the
// game.
TEST_F(StepAllocationTest, BodiesThatComeBackAllocateNoRecords) {
    std::vector<SceneObject*> crates;
    for (int i = 0; i < 6; ++i) {
        SceneObject& crate = Object("crate", {3.0f * static_cast<float>(i), 0, 0});
        crate.AddComponent<Rigidbody>().SetUseGravity(false);
        crate.AddComponent<BoxCollider>();
        SceneObject& lid = Object("lid", {0, 1, 0}, &crate.GetTransform());
        lid.AddComponent<SphereCollider>().SetTrigger(true);
        crates.push_back(&crate);
    }
    ActiveScene().RunFirstFrames();
    Step();
    const auto leaveAndComeBack = [&] {
        for (SceneObject* crate : crates) {
            crate->SetActive(false);
        }
        Step();
        for (SceneObject* crate : crates) {
            crate->SetActive(true);
        }
        Step();
    };
    leaveAndComeBack();
    const long before = engine::testing::ThreadAllocations();
    leaveAndComeBack();
    leaveAndComeBack();
    EXPECT_EQ(engine::testing::ThreadAllocations() - before, 0);
}

TEST(AllocationCounterTest, CountsAllocations) {
    // Guards the counter itself: a test of "none" proves nothing if nothing is ever counted.
    const long before = allocations.load();
    int* volatile made = new int(1);  // volatile: the pair cannot be elided
    delete made;
    btAlignedAllocSetCustom(&BulletAllocate, &BulletFree);
    btAlignedFree(btAlignedAlloc(16, 16));
    EXPECT_GE(allocations.load() - before, 2);
}

}  // namespace
}  // namespace engine
