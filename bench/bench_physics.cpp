// One world, two ways: written directly on Bullet, and through the engine's physics layer
// (scene objects, components, contact hooks). Dynamic bodies wander over a floor with trigger
// boxes (30 bodies and 20 triggers, then 200 and 60), their velocities written every step as game
// code does. The raw world handles triggers as the layer does: no contact pass of Bullet's own
// for trigger pairs, only the bounds of what moved updated, and overlaps measured after the step
// from the pair cache with an exact shape test. Reports the time per step of each (the median of
// interleaved repetitions), their ratio and the heap allocations per step after warm-up
// (Bullet's own allocations included, through its allocator hook).

#include <BulletCollision/NarrowPhaseCollision/btGjkEpa2.h>
#include <LinearMath/btAlignedAllocator.h>
#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "bench_support.h"
#include "engine/core/scene.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/capsule_collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/sphere_collider.h"

namespace {

// Counts heap requests of the whole process: the replaced operator new and Bullet's hook both add
// to it, and Run takes the difference around its measured loop. Relaxed order is enough because
// only the total matters.
std::atomic<long> allocations{0};

// Shared by both replaced operator new forms. Whichever branch supplies the memory, std::free can
// release it, which is why the delete forms below need neither size nor alignment.
void* Allocate(std::size_t size, std::size_t alignment) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    if (size == 0) {
        // operator new must return a usable pointer even for zero bytes, while malloc(0) may
        // return null, which would be taken for a failure below.
        size = 1;
    }
    // The size is rounded up to a multiple of the alignment for aligned_alloc: 100 bytes at
    // alignment 64 become (100 + 63) / 64 * 64 = 128.
    void* memory =
        alignment <= alignof(std::max_align_t)
            ? std::malloc(size)
            : std::aligned_alloc(alignment, (size + alignment - 1) / alignment * alignment);
    if (memory == nullptr) {
        throw std::bad_alloc();
    }
    return memory;
}

// Has the signature Bullet's allocator hook wants. Unlike Allocate it hands a null back to the
// caller instead of throwing. It calls malloc directly, so a request is counted once.
void* BulletAllocate(std::size_t size) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(size);
}

void BulletFree(void* memory) {
    std::free(memory);
}

}  // namespace

// These replacements act on the whole program, so they must stay at global scope. The default
// array forms forward to them, so containers and new[] are counted too. Keep the new and delete
// forms together: memory from one set must not reach another allocator's delete.
void* operator new(std::size_t size) {
    return Allocate(size, alignof(std::max_align_t));
}
void* operator new(std::size_t size, std::align_val_t alignment) {
    return Allocate(size, static_cast<std::size_t>(alignment));
}
void operator delete(void* memory) noexcept {
    std::free(memory);
}
void operator delete(void* memory, std::size_t) noexcept {
    std::free(memory);
}
void operator delete(void* memory, std::align_val_t) noexcept {
    std::free(memory);
}
void operator delete(void* memory, std::size_t, std::align_val_t) noexcept {
    std::free(memory);
}

namespace {

constexpr float kStep = 1.0f / 60.0f;
// Steps run before counting starts, 10 simulated seconds at 60 per second, so that bodies have
// landed and containers have grown to their working size.
constexpr int kWarmUp = 600;

// The shared description of the world: bodies in rows over the floor, triggers in a grid.
enum class Kind { Sphere, Capsule, Box };
// Relies on the order of the enumerators: 0, 3, 6 are spheres, 1, 4, 7 capsules, 2, 5, 8 boxes.
// Both worlds choose shapes through it, so body i has the same shape in each.
Kind KindOf(int i) {
    return static_cast<Kind>(i % 3);
}
// Twenty bodies to a row, with i % 7 staggering them in depth. Body 27 is column 7 of row 1: x =
// -14.25 + 10.5 = -3.75, z = -12 + 1.5 + 1.8 = -8.7. The integer division picks the row. At height
// 0.8 all three shapes start just above the floor, whose top is at 0.
glm::vec3 BodyStart(int i) {
    constexpr int kPerRow = 20;
    return {-14.25f + 1.5f * static_cast<float>(i % kPerRow), 0.8f,
            -12.0f + 1.5f * static_cast<float>(i / kPerRow) + 0.3f * static_cast<float>(i % 7)};
}
// Ten to a row, 3.3 apart. The boxes are 3 wide, so neighbours keep a gap of 0.3 and do not
// overlap each other. Trigger 25 stands at x = -15 + 16.5 = 1.5, z = -12 + 6.6 = -5.4.
glm::vec3 TriggerAt(int i) {
    constexpr int kPerRow = 10;
    return {-15.0f + 3.3f * static_cast<float>(i % kPerRow), 1.0f,
            -12.0f + 3.3f * static_cast<float>(i / kPerRow)};
}
// The horizontal velocity game code writes for body i at step n.
void Steer(int i, int64_t n, float& vx, float& vz) {
    // Velocity depends only on the body and the step number, so both worlds are driven
    // identically. Body 0 at step 60 has t = 1: vx = 2 cos 0.5 = 1.76, vz = 3 sin 0.7 = 1.93.
    const float t = static_cast<float>(n) * kStep;
    vx = 2.0f * std::cos(0.5f * t + 2.0f * static_cast<float>(i));
    vz = 3.0f * std::sin(0.7f * t + static_cast<float>(i));
}

// Whoever listens to contacts: the raw world calls it once per side and event, as the layer
// calls one hook per component.
struct Listener {
    virtual ~Listener() = default;
    // The kinds sent by RawWorld::Step are 0 trigger enter, 1 trigger stay, 2 trigger exit, 3
    // solid contact enter and 4 solid contact exit.
    virtual void Event(const btCollisionObject& self, const btCollisionObject& other, int kind) = 0;
};
struct CountingListener final : Listener {
    // Static, so that Run can read it without knowing the world's type. It keeps growing from one
    // world to the next; only differences mean anything.
    static inline long events = 0;
    void Event(const btCollisionObject&, const btCollisionObject&, int) override { ++events; }
};

// ---------------------------------------------------------------------------------------------
// Directly on Bullet: what a game would write without the layer. Triggers are no-response
// objects; contacts are read from the manifolds after the step and compared with the last
// step's to find enters, stays and exits.

// Trigger pairs get no contact pass of Bullet's own: their overlaps are measured after the step.
void SkipTriggerPairs(btBroadphasePair& pair, btCollisionDispatcher& dispatcher,
                      const btDispatcherInfo& info) {
    const auto* o0 = static_cast<const btCollisionObject*>(pair.m_pProxy0->m_clientObject);
    const auto* o1 = static_cast<const btCollisionObject*>(pair.m_pProxy1->m_clientObject);
    // Returning here creates no manifold for the pair, but the pair stays in the broadphase cache,
    // where RawWorld::Step finds it again.
    if (!o0->hasContactResponse() || !o1->hasContactResponse()) {
        return;
    }
    btCollisionDispatcher::defaultNearCallback(pair, dispatcher, info);
}

// Whether two convex shapes overlap: the distance of their cores against their margins.
bool ConvexOverlap(const btCollisionObject& a, const btCollisionObject& b) {
    // The casts hold only for convex shapes. The spheres, capsules and boxes used here all are; a
    // mesh or compound shape would need another test.
    const auto* ca = static_cast<const btConvexShape*>(a.getCollisionShape());
    const auto* cb = static_cast<const btConvexShape*>(b.getCollisionShape());
    const btTransform& ta = a.getWorldTransform();
    const btTransform& tb = b.getWorldTransform();
    btGjkEpaSolver2::sResults result;
    if (btGjkEpaSolver2::Distance(ca, ta, cb, tb, tb.getOrigin() - ta.getOrigin(), result)) {
        // Distance measures the shapes without their margins, so they touch once the gap is below
        // the margins' sum. A sphere's core is its centre and its margin its radius: with 0.4 and
        // a box's default 0.04, a core distance of 0.42 overlaps and 0.45 does not.
        return result.distance < ca->getMargin() + cb->getMargin();
    }
    // Distance also returns false when the cores themselves intersect, which is an overlap. A
    // solve that failed for another reason counts as none.
    return result.status == btGjkEpaSolver2::sResults::Penetrating;
}

// Owns every shape and object; Bullet's world only keeps pointers to them. Step drives the bodies,
// simulates, gathers the touching pairs in current_ and compares them with previous_ to produce
// events.
class RawWorld {
public:
    // Bullet takes boxes as half extents and a capsule's height between its cap centres, so these
    // numbers are not the ones LayerWorld passes. Change a size in both places or the two worlds
    // stop being comparable.
    RawWorld(int bodies, int triggers)
        : dispatcher_(&configuration_),
          world_(&dispatcher_, &broadphase_, &solver_, &configuration_),
          ground_(btVector3(20, 0.5f, 20)),
          sphere_(0.4f),
          capsule_(0.3f, 0.8f),
          box_(btVector3(0.35f, 0.35f, 0.35f)),
          triggerBox_(btVector3(1.5f, 1.0f, 1.5f)),
          bodyCount_(bodies) {
        dispatcher_.setNearCallback(&SkipTriggerPairs);
        // Static objects keep their bounds until they move; Bullet updates the awake bodies'.
        world_.setForceUpdateAllAabbs(false);
        world_.setGravity(btVector3(0, -9.81f, 0));
        groundBody_ = MakeStatic(&ground_, btVector3(0, -0.5f, 0));
        world_.addRigidBody(groundBody_.get());
        for (int i = 0; i < triggers; ++i) {
            auto trigger = std::make_unique<btCollisionObject>();
            trigger->setCollisionShape(&triggerBox_);
            const glm::vec3 p = TriggerAt(i);
            trigger->setWorldTransform(
                btTransform(btQuaternion::getIdentity(), btVector3(p.x, p.y, p.z)));
            // The no-response flag is also what SkipTriggerPairs and Step use to tell a trigger
            // from a solid object.
            trigger->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT |
                                       btCollisionObject::CF_NO_CONTACT_RESPONSE);
            // Asleep, as the layer keeps its static colliders: Bullet's sweep over awake
            // objects would otherwise update its bounds twice a step although it never moves.
            trigger->setActivationState(ISLAND_SLEEPING);
            world_.addCollisionObject(trigger.get());
            triggers_.push_back(std::move(trigger));
        }
        for (int i = 0; i < bodies; ++i) {
            btCollisionShape* shape =
                KindOf(i) == Kind::Sphere    ? static_cast<btCollisionShape*>(&sphere_)
                : KindOf(i) == Kind::Capsule ? static_cast<btCollisionShape*>(&capsule_)
                                             : static_cast<btCollisionShape*>(&box_);
            btVector3 inertia;
            shape->calculateLocalInertia(1.0f, inertia);
            btRigidBody::btRigidBodyConstructionInfo info(1.0f, nullptr, shape, inertia);
            auto body = std::make_unique<btRigidBody>(info);
            const glm::vec3 p = BodyStart(i);
            body->setWorldTransform(
                btTransform(btQuaternion::getIdentity(), btVector3(p.x, p.y, p.z)));
            body->setDamping(0.0f, 0.05f);
            world_.addRigidBody(body.get());
            bodies_.push_back(std::move(body));
        }
        placements_.resize(static_cast<size_t>(bodies));
        // Both lists get the reserve because Step swaps them. More than 256 pairs still work, at
        // the price of an allocation when a list grows.
        current_.reserve(256);
        previous_.reserve(256);
    }

    ~RawWorld() {
        // Members are destroyed in reverse order, so the bodies and triggers would go before
        // world_. They are taken out first so that the world's destructor does not reach freed
        // objects.
        for (auto& b : bodies_) {
            world_.removeRigidBody(b.get());
        }
        for (auto& t : triggers_) {
            world_.removeCollisionObject(t.get());
        }
        world_.removeRigidBody(groundBody_.get());
    }

    void Step() {
        ++step_;
        for (int i = 0; i < bodyCount_; ++i) {
            btRigidBody& body = *bodies_[static_cast<size_t>(i)];
            float vx, vz;
            Steer(i, step_, vx, vz);
            // Only the horizontal part is overwritten; keeping y lets gravity and the floor's push
            // act on the body.
            body.setLinearVelocity(btVector3(vx, body.getLinearVelocity().y(), vz));
            // Forced, since a body that fell asleep would otherwise not be moved by the velocity
            // just written.
            body.activate(true);
        }
        // Zero substeps makes Bullet simulate exactly one step of the given length, with no time
        // accumulator and no interpolation.
        world_.stepSimulation(kStep, 0, kStep);
        for (int i = 0; i < bodyCount_; ++i) {
            placements_[static_cast<size_t>(i)] =
                bodies_[static_cast<size_t>(i)]->getWorldTransform();
        }
        // Bounds at the placements the step ended with, for the trigger pass.
        world_.updateAabbs();
        current_.clear();
        // Triggers: the cached pairs whose bounds still overlap, tested exactly.
        btBroadphasePairArray& pairs = world_.getPairCache()->getOverlappingPairArray();
        for (int i = 0; i < pairs.size(); ++i) {
            const btBroadphaseProxy* p0 = pairs[i].m_pProxy0;
            const btBroadphaseProxy* p1 = pairs[i].m_pProxy1;
            const auto* a = static_cast<const btCollisionObject*>(p0->m_clientObject);
            const auto* b = static_cast<const btCollisionObject*>(p1->m_clientObject);
            // Solid pairs are read from the manifolds further down; taking them here too would
            // report them twice.
            if (a->hasContactResponse() && b->hasContactResponse()) {
                continue;
            }
            if (a->isStaticObject() && b->isStaticObject()) {
                continue;
            }
            // A cached pair may have bounds that have since parted. The cheap bounds test comes
            // first so that the exact one runs only on real candidates.
            if (!TestAabbAgainstAabb2(p0->m_aabbMin, p0->m_aabbMax, p1->m_aabbMin, p1->m_aabbMax) ||
                !ConvexOverlap(*a, *b)) {
                continue;
            }
            // The lower address goes first, so a pair has the same key whichever order Bullet
            // lists it in; otherwise a swapped pair would look like an exit and an enter.
            current_.push_back({std::min(a, b), std::max(a, b), true});
        }
        // Solid contacts: the step's manifolds with a point.
        for (int m = 0; m < dispatcher_.getNumManifolds(); ++m) {
            const btPersistentManifold* manifold = dispatcher_.getManifoldByIndexInternal(m);
            const btCollisionObject* a = manifold->getBody0();
            const btCollisionObject* b = manifold->getBody1();
            // A manifold can exist while its shapes are only near each other, so it counts only
            // once it holds a point.
            if (manifold->getNumContacts() > 0 && a->hasContactResponse() &&
                b->hasContactResponse()) {
                current_.push_back({std::min(a, b), std::max(a, b), false});
            }
        }
        // The merge below needs both lists in the same order; previous_ is already sorted, being
        // the last step's current_.
        std::sort(current_.begin(), current_.end());
        size_t i = 0;
        size_t j = 0;
        // Walks both sorted lists once. With previous {A, C} and current {B, C}, A is only in the
        // old list and exits, B is only in the new one and enters, and C is in both and stays.
        while (i < previous_.size() || j < current_.size()) {
            if (j == current_.size() || (i < previous_.size() && previous_[i] < current_[j])) {
                Tell(previous_[i], previous_[i].trigger ? 2 : 4);
                ++i;
            } else if (i == previous_.size() || current_[j] < previous_[i]) {
                Tell(current_[j], current_[j].trigger ? 0 : 3);
                // A new trigger overlap sends its enter and its first stay in the same step, four
                // events over the two sides.
                if (current_[j].trigger) {
                    Tell(current_[j], 1);
                }
                ++j;
            } else {
                // A lasting solid contact sends nothing, matching Counter, which overrides no
                // staying hook for collisions.
                if (current_[j].trigger) {
                    Tell(current_[j], 1);
                }
                ++i;
                ++j;
            }
        }
        // Swapping keeps both buffers' capacity, so remembering this step's pairs costs no
        // allocation.
        std::swap(previous_, current_);
    }

    CountingListener listener;

private:
    struct Pair {
        const btCollisionObject* a;
        const btCollisionObject* b;
        bool trigger;
        // Sorting and merging both depend on this order. The trigger flag is part of the key, so
        // the same two objects as trigger and as solid contact would be separate entries.
        bool operator<(const Pair& o) const {
            if (a != o.a)
                return a < o.a;
            if (b != o.b)
                return b < o.b;
            return trigger < o.trigger;
        }
    };

    void Tell(const Pair& p, int kind) {
        listener.Event(*p.a, *p.b, kind);
        listener.Event(*p.b, *p.a, kind);
    }

    // Zero mass is what makes a Bullet body static. The caller owns the result and still has to
    // add it to the world.
    std::unique_ptr<btRigidBody> MakeStatic(btCollisionShape* shape, const btVector3& at) {
        btRigidBody::btRigidBodyConstructionInfo info(0.0f, nullptr, shape);
        auto body = std::make_unique<btRigidBody>(info);
        body->setWorldTransform(btTransform(btQuaternion::getIdentity(), at));
        return body;
    }

    // Declaration order matters from here to world_: the dispatcher is built from the
    // configuration, and the world from all four members above it, which must also outlive it.
    btDefaultCollisionConfiguration configuration_;
    btCollisionDispatcher dispatcher_;
    btDbvtBroadphase broadphase_;
    btSequentialImpulseConstraintSolver solver_;
    btDiscreteDynamicsWorld world_;
    btBoxShape ground_;
    btSphereShape sphere_;
    btCapsuleShape capsule_;
    btBoxShape box_;
    btBoxShape triggerBox_;
    std::unique_ptr<btRigidBody> groundBody_;
    std::vector<std::unique_ptr<btCollisionObject>> triggers_;
    std::vector<std::unique_ptr<btRigidBody>> bodies_;
    std::vector<btTransform> placements_;
    std::vector<Pair> current_;
    std::vector<Pair> previous_;
    int bodyCount_ = 0;
    int64_t step_ = 0;
};

// ---------------------------------------------------------------------------------------------
// Through the layer: scene objects with components, a driver writing velocities in its physics
// step hook, and a counter receiving every contact hook.

class Driver final : public engine::Component {
    FLOSS_OBJECT(Driver, Component, "Bench.Driver")

public:
    int index = 0;
    // Points at LayerWorld's step counter, so every driver steers with the number of the step
    // being run.
    int64_t* step = nullptr;
    engine::Rigidbody* body = nullptr;
    void OnPhysicsStep() override {
        float vx, vz;
        Steer(index, *step, vx, vz);
        body->SetVelocity({vx, body->Velocity().y, vz});
    }
};

// Sits on the ground, the triggers and the bodies alike, so a pair is counted once for each side,
// as RawWorld::Tell does.
class Counter final : public engine::Component {
    FLOSS_OBJECT(Counter, Component, "Bench.Counter")

public:
    static inline long events = 0;
    void OnTriggerEntered(engine::Collider&) override { ++events; }
    void OnTriggerStaying(engine::Collider&) override { ++events; }
    void OnTriggerExited(engine::Collider&) override { ++events; }
    void OnCollisionEntered(const engine::Collision&) override { ++events; }
    void OnCollisionExited(const engine::Collision&) override { ++events; }
};

// Builds the same floor, triggers and bodies as RawWorld from the same placement functions, so
// that the difference in time comes from the layer.
class LayerWorld {
public:
    LayerWorld(int bodies, int triggers) {
        engine::Scene& scene = engine::Scene::Load("Bench", 0);
        world_ = std::make_unique<engine::PhysicsWorld>();
        world_->SetGravity({0, -9.81f, 0});
        engine::SceneObject& ground = scene.CreateObject("ground");
        ground.GetTransform().SetPosition({0, -0.5f, 0});
        // Full sizes here, twice RawWorld's half extents: 40 x 1 x 40 against 20, 0.5, 20. The
        // trigger and body boxes follow the same rule.
        ground.AddComponent<engine::BoxCollider>().SetSize({40, 1, 40});
        ground.AddComponent<Counter>();
        for (int i = 0; i < triggers; ++i) {
            engine::SceneObject& o = scene.CreateObject("trigger");
            o.GetTransform().SetPosition(TriggerAt(i));
            auto& box = o.AddComponent<engine::BoxCollider>();
            box.SetSize({3, 2, 3});
            box.SetTrigger(true);
            o.AddComponent<Counter>();
        }
        for (int i = 0; i < bodies; ++i) {
            engine::SceneObject& o = scene.CreateObject("body");
            o.GetTransform().SetPosition(BodyStart(i));
            switch (KindOf(i)) {
                case Kind::Sphere:
                    o.AddComponent<engine::SphereCollider>().SetRadius(0.4f);
                    break;
                case Kind::Capsule: {
                    auto& c = o.AddComponent<engine::CapsuleCollider>();
                    c.SetRadius(0.3f);
                    // RawWorld's 0.8 between cap centres plus two radii of 0.3.
                    c.SetHeight(1.4f);
                    break;
                }
                case Kind::Box:
                    o.AddComponent<engine::BoxCollider>().SetSize({0.7f, 0.7f, 0.7f});
                    break;
            }
            auto& body = o.AddComponent<engine::Rigidbody>();
            auto& driver = o.AddComponent<Driver>();
            driver.index = i;
            driver.step = &step_;
            driver.body = &body;
            o.AddComponent<Counter>();
        }
        scene.RunFirstFrames();  // components take part in steps once started
    }

    ~LayerWorld() {
        // The scene's objects are cleared while the physics world still exists; their colliders
        // and bodies belong to it.
        engine::Scene::Active().Clear();
        world_.reset();
    }

    void Step() {
        // Raised before the hooks run, so the first step steers with 1, as in RawWorld. The
        // drivers then write their velocities before PhysicsStep simulates with them.
        ++step_;
        engine::Scene::Active().RunPhysicsStep();
        world_->PhysicsStep(kStep);
        world_->AfterPhysicsStep();
    }

private:
    std::unique_ptr<engine::PhysicsWorld> world_;
    // Every Driver holds this member's address, so it has to live as long as the scene's objects.
    int64_t step_ = 0;
};

// ---------------------------------------------------------------------------------------------

template <class World>
void Run(benchmark::State& state, long& events) {
    // Each call builds a fresh world and warms it up outside the timed loop, so every repetition
    // measures from the same state. Ranges 0 and 1 are the bodies and triggers set in Sizes.
    World world(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    for (int i = 0; i < kWarmUp; ++i) {
        world.Step();
    }
    const long before = allocations.load();
    const long eventsBefore = events;
    int64_t steps = 0;
    for (auto _ : state) {
        world.Step();
        ++steps;
    }
    // Averages over the measured steps: 300 allocations in 1000 steps give 0.3. Other allocations
    // made during the loop would be counted as well.
    state.counters["allocs/step"] =
        static_cast<double>(allocations.load() - before) / static_cast<double>(steps);
    state.counters["events/step"] =
        static_cast<double>(events - eventsBefore) / static_cast<double>(steps);
}

void BM_RawBullet(benchmark::State& state) {
    Run<RawWorld>(state, CountingListener::events);
}

void BM_Layer(benchmark::State& state) {
    Run<LayerWorld>(state, Counter::events);
}

void Sizes(benchmark::internal::Benchmark* b) {
    // The argument names become part of the benchmark's name, as in bodies:30/triggers:20, which
    // main uses to look up the results.
    b->Args({30, 20})->Args({200, 60})->ArgNames({"bodies", "triggers"});
    b->Unit(benchmark::kMicrosecond);
}

BENCHMARK(BM_RawBullet)->Apply(Sizes);
BENCHMARK(BM_Layer)->Apply(Sizes);

}  // namespace

int main(int argc, char** argv) {
    // Installed before any world exists, so that all of Bullet's memory is counted and is freed by
    // the function matching its allocator.
    btAlignedAllocSetCustom(&BulletAllocate, &BulletFree);
    bench::FairArguments args(argc, argv);
    benchmark::Initialize(&args.ArgumentCount(), args.ArgumentValues());
    if (benchmark::ReportUnrecognizedArguments(args.ArgumentCount(), args.ArgumentValues())) {
        return 1;
    }
    bench::MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf(
        "\nlayer / raw Bullet, median time per step of interleaved repetitions (goal <= 1.15)\n");
    // These must match the sizes and names given in Sizes; a size missing here is measured but
    // gets no ratio line.
    for (const char* size : {"bodies:30/triggers:20", "bodies:200/triggers:60"}) {
        const auto* raw = reporter.Find(std::string("BM_RawBullet/") + size);
        const auto* layer = reporter.Find(std::string("BM_Layer/") + size);
        // A filter on the command line can leave one side out, and then there is nothing to
        // compare. The time check keeps the ratio from dividing by zero.
        if (raw == nullptr || layer == nullptr || raw->realTime <= 0) {
            continue;
        }
        const auto allocs = [](const bench::MedianReporter::Median& m) {
            const auto found = m.counters.find("allocs/step");
            return found == m.counters.end() ? 0.0 : found->second;
        };
        // A layer median of 112 us over a raw one of 100 us prints 1.120, within the goal of 1.15.
        std::printf(
            "%-24s raw %8.1f us  layer %8.1f us  ratio %.3f  allocations per step: raw "
            "%.4f, layer %.4f\n",
            size, raw->realTime, layer->realTime, layer->realTime / raw->realTime, allocs(*raw),
            allocs(*layer));
    }
    benchmark::Shutdown();
    return 0;
}
