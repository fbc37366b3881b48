/*
 * Keeps a Bullet world in step with the engine's colliders and rigidbodies, runs the simulation
 * and answers ray casts. New components wait in queues until Sync, which gives them records, then
 * updates bodies, then colliders, then finishes each body's shape, mass and place in the world.
 * Step runs Sync, hands the pending inputs to Bullet, simulates once, writes the results back to
 * the transforms and then looks for contacts. The records are the shared state: Bullet objects and
 * shapes point back to them through their user pointers, and dirty flags on a body carry work from
 * the collider pass to FinishBody. Records, map nodes and lists are reused so that play seldom
 * allocates.
 */
#include "engine/physics/bullet_world.h"

#include <BulletCollision/CollisionDispatch/btCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btCompoundCompoundCollisionAlgorithm.h>

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/bullet_convert.h"
#include "engine/physics/bullet_shapes.h"
#include "engine/physics/capsule_collider.h"
#include "engine/physics/mesh_collider.h"
#include "engine/physics/sphere_collider.h"

namespace engine::detail {

namespace {

// The world Bullet's global compound callbacks consult; there is one world at a time.
BulletWorld* activeWorld = nullptr;

// Solid boxes keep Bullet's usual margin (inside the box: only edges round off); triggers are
// sharp so that their overlaps are exact. Convex hulls grow by their margin, so theirs is small.
constexpr btScalar kSolidBoxMargin = 0.04f;
constexpr btScalar kSolidHullMargin = 0.01f;
// Lower limit for box half extents and for radii, so that a zero size or scale still gives Bullet
// a shape with some thickness.
constexpr float kSmallest = 1e-4f;

// The five group bits together: 1 + 2 + 4 + 8 + 16.
constexpr int kAllGroups = 31;

// Where a scene object sits, composed from its local placements the way Transform does, with
// the part of the chain below `stop` (the collider's placement in its body's object) on the way.
struct Chain {
    Placement world;
    // Valid only when `reachedStop` is true; otherwise Walk leaves it as it was.
    Placement relative;
    bool reachedStop = false;
    // Hash of the transform addresses from the start to the root, in order. It changes when
    // something on the way is reparented, not when it merely moves.
    uint64_t signature = 0;
};

// Climbs from `start` to the root, wrapping the placement found so far in each parent's scale,
// rotation and position. With a collider at (1,0,0) under a root body at (5,0,0) scaled by 2,
// `relative` gets (1,0,0) and `world` gets 5 + 2 * 1 = (7,0,0). Scales multiply per component,
// whatever the rotations between them. A null `stop` is never met, so `reachedStop` then stays
// false.
void Walk(const Transform& start, const Transform* stop, Chain& out) {
    glm::vec3 p(0.0f);
    glm::quat q(1.0f, 0.0f, 0.0f, 0.0f);
    glm::vec3 s(1.0f);
    uint64_t signature = 1469598103934665603ull;
    out.reachedStop = false;
    for (const Transform* t = &start; t != nullptr; t = t->Parent()) {
        // Taken before this transform's own placement is applied, so the result is in the space of
        // `stop`. When `start` is `stop` itself, it is the identity.
        if (t == stop) {
            out.relative = Placement{p, q, s};
            out.reachedStop = true;
        }
        p = t->LocalPosition() + t->LocalRotation() * (t->LocalScale() * p);
        q = t->LocalRotation() * q;
        s = t->LocalScale() * s;
        signature = (signature ^ reinterpret_cast<uintptr_t>(t)) * 1099511628211ull;
    }
    out.world = Placement{p, q, s};
    out.signature = signature;
}

// Whether no transform from `start` to the root changed after `at`.
bool Unchanged(const Transform& start, uint64_t at) {
    for (const Transform* t = &start; t != nullptr; t = t->Parent()) {
        // Stamps and `at` come from the same change clock, so a stamp equal to `at` was already
        // seen. Parents count too, because moving one moves everything below it.
        if (t->ChangeStamp() > at) {
            return false;
        }
    }
    return true;
}

// Walk into the record's cache, unless the last walk there still holds: no transform on the
// chain changed since, the body's own transform (`stop`) aside when only its write-back
// (position and rotation) moved it. Returns whether it kept the last walk.
bool WalkCached(const Transform& start, const BodyRecord* body, ColliderRecord::Walked& cache) {
    const Transform* stop = body != nullptr ? &body->rigidbody->GetTransform() : nullptr;
    // A zero `at` marks a cache never filled. Another `stop` makes `relative` meaningless even if
    // nothing moved.
    if (cache.at != 0 && cache.stop == stop) {
        bool changed = false;
        for (const Transform* t = &start; t != nullptr; t = t->Parent()) {
            const uint64_t stamp = t->ChangeStamp();
            // The write-back is excused only if the body's transform held nothing unseen before
            // it. After a walk at 10, a write-back taking the stamp from 8 to 12 is excused, since
            // 8 <= 10. If game code had moved the stamp to 11 first, the write-back starts from 11
            // and the chain is walked again. A kept walk may thus hold an old world position for a
            // body's collider; callers use only its scale and `relative` there.
            if (stamp > cache.at &&
                !(t == stop && stamp == body->writtenStamp && body->writtenFrom <= cache.at)) {
                changed = true;
                break;
            }
        }
        if (!changed) {
            // Moving the time forward lets the next write-back be excused as well. If it stayed at
            // 10 after a write-back to 12, the next one would start from 12, count as unseen and
            // force a walk every step.
            cache.at = Transform::ChangeClock();
            return true;
        }
    }
    Chain out;
    Walk(start, stop, out);
    cache.world = out.world;
    cache.relative = out.relative;
    cache.reachedStop = out.reachedStop;
    cache.signature = out.signature;
    cache.stop = stop;
    cache.at = Transform::ChangeClock();
    return false;
}

// The user index tells what the user pointer holds: a BodyRecord for Body, a ColliderRecord for
// StaticCollider and BodyTrigger. Every cast of a user pointer from a collision object relies on
// CreateBodyRecord and Link setting both together.
ObjectRole RoleOf(const btCollisionObject& object) {
    return static_cast<ObjectRole>(object.getUserIndex());
}

// Null for a body, whose object can stand for several colliders; a caller then needs the child
// index to tell which one was touched.
ColliderRecord* RecordOf(const btCollisionObject& object) {
    const ObjectRole role = RoleOf(object);
    if (role == ObjectRole::StaticCollider || role == ObjectRole::BodyTrigger) {
        return static_cast<ColliderRecord*>(object.getUserPointer());
    }
    return nullptr;
}

// Reads the no-contact-response flag, which Link sets on triggers of both kinds.
bool IsTriggerObject(const btCollisionObject& object) {
    return !object.hasContactResponse();
}

// Triggers are left out of Bullet's own contact pass: their overlaps are measured after the
// step, at the placements the step ended with.
void NearCallback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher,
                  const btDispatcherInfo& info) {
    const auto* o0 = static_cast<const btCollisionObject*>(pair.m_pProxy0->m_clientObject);
    const auto* o1 = static_cast<const btCollisionObject*>(pair.m_pProxy1->m_clientObject);
    if (IsTriggerObject(*o0) || IsTriggerObject(*o1)) {
        return;
    }
    btCollisionDispatcher::defaultNearCallback(pair, dispatcher, info);
}

// Layers of colliders inside one body can differ; Bullet asks per child shape.
bool ChildPairCallback(const btCollisionShape* a, const btCollisionShape* b) {
    const auto* ra = static_cast<const ColliderRecord*>(a->getUserPointer());
    const auto* rb = static_cast<const ColliderRecord*>(b->getUserPointer());
    // The user pointers are set by BuildShape. A shape without a record cannot be judged by layer,
    // so its pair goes through.
    if (activeWorld == nullptr || ra == nullptr || rb == nullptr) {
        return true;
    }
    return activeWorld->LayersCollide(ra->layer, rb->layer);
}

// World transform of a shape whose centre is offset in the collider's own space. At (0,1,0) with
// scale 2, a centre of (0,0.5,0) puts the shape at (0,2,0). The size is already in the shape, so
// no scale is passed on.
btTransform ShapeWorld(const Placement& world, const glm::vec3& center) {
    return ToTransform(world.position + world.rotation * (world.scale * center), world.rotation);
}

// Placement of a collider inside its body. Bullet transforms carry no scale, so the body's world
// scale goes into the offset here: with scale 2 for both, a relative position of (1,0,0) and a
// centre of (0.5,0,0) give 2 + 1 = (3,0,0).
LocalFrame BodyLocal(const Placement& relative, const glm::vec3& bodyScale,
                     const glm::vec3& colliderScale, const glm::vec3& center) {
    return LocalFrame{bodyScale * relative.position + relative.rotation * (colliderScale * center),
                      relative.rotation};
}

// Diagonal of the inertia tensor about the shape's origin. The fallback uses the solid box
// formula: a 2 x 1 x 1 box of mass 12 gives (1 + 1, 4 + 1, 4 + 1) = (2, 5, 5).
btVector3 Inertia(const btCollisionShape& shape, btScalar mass) {
    btVector3 inertia(0, 0, 0);
    if (shape.isConvex() || shape.isCompound()) {
        shape.calculateLocalInertia(mass, inertia);
        return inertia;
    }
    // Bullet has no inertia for triangle meshes: take their bounding box.
    btVector3 min, max;
    shape.getAabb(btTransform::getIdentity(), min, max);
    const btVector3 e = max - min;
    return btVector3(e.y() * e.y() + e.z() * e.z(), e.x() * e.x() + e.z() * e.z(),
                     e.x() * e.x() + e.y() * e.y()) *
           (mass / 12.0f);
}

// PairFilter wants each side's group in the other's mask, so one refusal is enough. Groups 8 and
// 16 fall to the default and accept all, which leaves the choice to the other side. A static solid
// has mask 24, without 1, 2 or 4, so it meets no other static collider and no kinematic body;
// kinematic bodies do not meet each other either, as mask 26 lacks 4.
int MaskOf(int group) {
    switch (group) {
        case 1:  // static solid
            return 8 | 16;
        case 2:  // static trigger
            return 4 | 8 | 16;
        case 4:  // kinematic
            return 2 | 8 | 16;
        default:
            return kAllGroups;
    }
}

// Keeps the list in order of registration, whatever order colliders are linked in, so a body's
// children come out in the same order after a relink.
template <class T>
void InsertBySerial(std::vector<T*>& list, T* item) {
    list.insert(std::upper_bound(list.begin(), list.end(), item,
                                 [](const T* a, const T* b) { return a->serial < b->serial; }),
                item);
}

// Does nothing when the item is not in the list; Unlink relies on this for solids, which are not
// among the triggers.
template <class T>
void Erase(std::vector<T*>& list, T* item) {
    list.erase(std::remove(list.begin(), list.end(), item), list.end());
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Filter

bool PairFilter::needBroadphaseCollision(btBroadphaseProxy* proxy0,
                                         btBroadphaseProxy* proxy1) const {
    // The group test comes first because it is the cheapest and settles static pairs without
    // touching the records.
    if ((proxy0->m_collisionFilterGroup & proxy1->m_collisionFilterMask) == 0 ||
        (proxy1->m_collisionFilterGroup & proxy0->m_collisionFilterMask) == 0) {
        return false;
    }
    const auto& o0 = *static_cast<const btCollisionObject*>(proxy0->m_clientObject);
    const auto& o1 = *static_cast<const btCollisionObject*>(proxy1->m_clientObject);
    const BodyRecord* b0 = BulletWorld::OwnerBody(o0);
    // A body never meets the triggers it carries, nor do those triggers meet each other. Static
    // colliders have no owner, hence the null check.
    if (b0 != nullptr && b0 == BulletWorld::OwnerBody(o1)) {
        return false;
    }
    uint32_t bits0, with0, bits1, with1;
    world->ObjectLayers(o0, bits0, with0);
    world->ObjectLayers(o1, bits1, with1);
    // Both directions must agree. For a body these are unions over its colliders, so the test can
    // admit a pair in which only some children may touch; for compounds ChildPairCallback then
    // decides child by child.
    return (bits0 & with1) != 0 && (bits1 & with0) != 0;
}

BodyRecord* BulletWorld::OwnerBody(const btCollisionObject& object) {
    switch (RoleOf(object)) {
        case ObjectRole::Body:
            return static_cast<BodyRecord*>(object.getUserPointer());
        case ObjectRole::BodyTrigger:
            // The record's `body` must be set before the trigger enters the world and must stay
            // set while it is there, since the broadphase can ask at any time in between.
            return static_cast<ColliderRecord*>(object.getUserPointer())->body;
        default:
            return nullptr;
    }
}

// Gives the layers an object is on and the layers it may touch, as bit masks. A collider on layer
// 3 yields 1 << 3 = 8 and row 3 of the matrix; a body yields the unions cached by UpdateLayerBits.
// An object of another role passes every layer test.
void BulletWorld::ObjectLayers(const btCollisionObject& object, uint32_t& bits,
                               uint32_t& with) const {
    if (const ColliderRecord* r = RecordOf(object)) {
        bits = 1u << r->layer;
        with = layerMatrix_[r->layer];
    } else if (RoleOf(object) == ObjectRole::Body) {
        const auto* b = static_cast<const BodyRecord*>(object.getUserPointer());
        bits = b->layerBits;
        with = b->collidesWith;
    } else {
        bits = with = 0xffffffffu;
    }
}

// ---------------------------------------------------------------------------------------------
// World

BulletWorld::BulletWorld()
    : dispatcher_(&configuration_), world_(&dispatcher_, &broadphase_, &solver_, &configuration_) {
    // All layers collide with all others until SetLayersCollide says otherwise.
    layerMatrix_.fill(0xffffffffu);
    filter_.world = this;
    world_.getPairCache()->setOverlapFilterCallback(&filter_);
    dispatcher_.setNearCallback(&NearCallback);
    // Static colliders and triggers riding on bodies are moved (and their bounds updated) only
    // when they change; Bullet then updates only awake bodies.
    world_.setForceUpdateAllAabbs(false);
    world_.setGravity(ToBt(gravity_));
    // Only the first living world takes the global callbacks; another one made meanwhile leaves
    // them alone, and its destructor does too.
    if (activeWorld == nullptr) {
        activeWorld = this;
        gCompoundChildShapePairCallback = &ChildPairCallback;
        gCompoundCompoundChildShapePairCallback = &ChildPairCallback;
    }
}

BulletWorld::~BulletWorld() {
    // Everything must leave `world_` while it still exists, and the components must lose their
    // record pointers before the records go.
    ReleaseAll();
    if (activeWorld == this) {
        activeWorld = nullptr;
        gCompoundChildShapePairCallback = nullptr;
        gCompoundCompoundChildShapePairCallback = nullptr;
    }
}

void BulletWorld::ReleaseAll() {
    for (auto& c : colliders_) {
        // Unlink edits the lists of the collider's body, so this loop has to run while the body
        // records are still alive.
        Unlink(*c);
        if (c->collider != nullptr) {
            c->collider->record_ = nullptr;
        }
    }
    for (auto& b : bodies_) {
        if (b->inWorld) {
            world_.removeRigidBody(b->body.get());
        }
        if (b->rigidbody != nullptr) {
            b->rigidbody->record_ = nullptr;
        }
    }
    colliders_.clear();
    bodies_.clear();
    spareBodies_.clear();
    bodyByObject_.clear();
    spareBodyNodes_.clear();
    pendingColliders_.clear();
    pendingBodies_.clear();
    retiredShapes_.clear();
    retiredMeshes_.clear();
    found_.clear();
    foundOrder_.clear();
    contacts_.clear();
    contactOrder_.clear();
    exits_.clear();
}

// Registration only queues; the record is made by the next Sync. The queue holds weak references,
// so a collider destroyed before then leaves an empty entry that Sync skips.
void BulletWorld::QueueCollider(Collider& collider) {
    pendingColliders_.emplace_back(collider);
}

void BulletWorld::QueueBody(Rigidbody& body) {
    pendingBodies_.emplace_back(body);
}

void BulletWorld::SetGravity(const glm::vec3& gravity) {
    gravity_ = gravity;
    world_.setGravity(ToBt(gravity));
    for (auto& b : bodies_) {
        // The world's gravity does not reach these bodies, which carry their own. A body whose
        // settings were never applied gets the new value from ApplySettings at its first sync.
        if (b->settingsApplied && b->applied.gravity && !b->applied.kinematic) {
            b->body->setGravity(ToBt(gravity));
        }
    }
}

bool BulletWorld::LayersCollide(int a, int b) const {
    // Checked before the shift and the array access, both of which need a layer in range.
    // Out-of-range layers collide with nothing.
    if (a < 0 || b < 0 || a >= PhysicsWorld::kLayerCount || b >= PhysicsWorld::kLayerCount) {
        return false;
    }
    return (layerMatrix_[a] >> b & 1u) != 0;
}

void BulletWorld::SetLayersCollide(int a, int b, bool collide) {
    if (a < 0 || b < 0 || a >= PhysicsWorld::kLayerCount || b >= PhysicsWorld::kLayerCount) {
        Log::Error("Physics layers are 0 to {}; {} and {} were given",
                   PhysicsWorld::kLayerCount - 1, a, b);
        return;
    }
    // No change means no refresh; the work below visits every body and every object in the world.
    if (LayersCollide(a, b) == collide) {
        return;
    }
    // The matrix is kept symmetric: for layers 3 and 5, bit 5 of row 3 and bit 3 of row 5 change
    // together. LayersCollide reads one row only and depends on this.
    if (collide) {
        layerMatrix_[a] |= 1u << b;
        layerMatrix_[b] |= 1u << a;
    } else {
        layerMatrix_[a] &= ~(1u << b);
        layerMatrix_[b] &= ~(1u << a);
    }
    // The bodies' cached unions come from the matrix and must be renewed before the proxies are
    // refreshed, because the filter reads them then.
    for (auto& body : bodies_) {
        UpdateLayerBits(*body);
    }
    // Pairs already in the broadphase were admitted under the old matrix.
    btCollisionObjectArray& objects = world_.getCollisionObjectArray();
    for (int i = 0; i < objects.size(); ++i) {
        world_.refreshBroadphaseProxy(objects[i]);
    }
}

// ---------------------------------------------------------------------------------------------
// Records

void BulletWorld::CreateBodyRecord(Rigidbody& rigidbody) {
    // A body that comes back (the next level's, a pooled object's) takes a record a removed one
    // left, with its lists' room: registering it allocates nothing.
    std::unique_ptr<BodyRecord> record;
    if (spareBodies_.empty()) {
        record = std::make_unique<BodyRecord>();
        // Room for the few colliders a body usually carries, so they join it during play without
        // growing its lists.
        record->solids.reserve(kReservedColliders);
        record->children.reserve(kReservedColliders);
        record->triggers.reserve(kReservedColliders);
    } else {
        record = std::move(spareBodies_.back());
        spareBodies_.pop_back();
    }
    BodyRecord& b = *record;
    b.rigidbody = &rigidbody;
    b.serial = nextSerial_++;
    // Mass and shape are placeholders. The first ApplySettings marks mass and adding as due, and
    // FinishBody then puts in the real values. There is no motion state: SyncBody and WriteBack
    // carry placements between the transform and Bullet.
    btRigidBody::btRigidBodyConstructionInfo info(1.0f, nullptr, &emptyShape_);
    b.body = std::make_unique<btRigidBody>(info);
    b.body->setUserIndex(static_cast<int>(ObjectRole::Body));
    b.body->setUserPointer(&b);
    // Gravity is set per body: some bodies ignore it.
    b.body->setFlags(b.body->getFlags() | BT_DISABLE_WORLD_GRAVITY);
    rigidbody.record_ = &b;
    MapBody(rigidbody.Owner(), b);
    // A new body may now be the nearest one above some colliders, so each of them looks for its
    // body again at the next sync.
    ++bodiesEpoch_;
    bodies_.push_back(std::move(record));
}

void BulletWorld::CreateColliderRecord(Collider& collider) {
    // A collider that comes back (a pooled object, a player enabled at the start) takes a record
    // a removed one left: registering during play allocates nothing.
    std::unique_ptr<ColliderRecord> record;
    if (spareColliders_.empty()) {
        record = std::make_unique<ColliderRecord>();
    } else {
        record = std::move(spareColliders_.back());
        spareColliders_.pop_back();
    }
    record->collider = &collider;
    // Serials are not handed out twice, so a reused record cannot be mistaken for the collider it
    // served before.
    record->serial = nextSerial_++;
    collider.record_ = record.get();
    colliders_.push_back(std::move(record));
}

void BulletWorld::MapBody(const SceneObject& object, BodyRecord& body) {
    if (bodyByObject_.contains(&object)) {
        return;  // the first enabled body of an object holds its colliders
    }
    if (spareBodyNodes_.empty()) {
        bodyByObject_.emplace(&object, &body);
        return;
    }
    BodyMap::node_type node = std::move(spareBodyNodes_.back());
    spareBodyNodes_.pop_back();
    // An extracted map node may be given a new key, so its memory serves again where a plain
    // emplace would allocate a new one.
    node.key() = &object;
    node.mapped() = &body;
    bodyByObject_.insert(std::move(node));
}

// Searches from the object itself up to the root and returns the nearest mapped body, so a
// collider below two bodies belongs to the lower one. Null means the collider is static.
BodyRecord* BulletWorld::FindBody(const Transform& from) const {
    for (const Transform* t = &from; t != nullptr; t = t->Parent()) {
        auto it = bodyByObject_.find(&t->Object());
        if (it != bodyByObject_.end()) {
            return it->second;
        }
    }
    return nullptr;
}

void BulletWorld::RemoveBody(Rigidbody& rigidbody) {
    // The body may have been queued and removed without a sync between; the emptied entry is then
    // skipped.
    for (auto it = pendingBodies_.begin(); it != pendingBodies_.end(); ++it) {
        if (it->Get() == &rigidbody) {
            it->Reset();
        }
    }
    BodyRecord* b = rigidbody.record_;
    if (b == nullptr) {
        return;
    }
    // Its colliders go to whatever holds them next (a body further up, or none) at the next
    // sync; until then they are out of the simulation.
    for (auto& c : colliders_) {
        if (c->body == b) {
            // Has to come before `body` is cleared, because Unlink reaches the body's lists
            // through it.
            Unlink(*c);
            c->body = nullptr;
            c->bodiesEpoch = 0;
            // The stored placement was relative to this body and must not be taken as current
            // under the next holder.
            c->placed = false;
        }
    }
    if (b->inWorld) {
        world_.removeRigidBody(b->body.get());
    }
    auto mapped = bodyByObject_.find(&rigidbody.Owner());
    if (mapped != bodyByObject_.end() && mapped->second == b) {
        spareBodyNodes_.push_back(bodyByObject_.extract(mapped));
        // Another enabled body on the same object takes over.
        for (auto& other : bodies_) {
            // `b` is still in the list at this point and must be passed over. The first match in
            // order of creation is mapped, using the node set aside just above.
            if (other.get() != b && &other->rigidbody->Owner() == &rigidbody.Owner()) {
                MapBody(rigidbody.Owner(), *other);
                break;
            }
        }
    }
    rigidbody.record_ = nullptr;
    ++bodiesEpoch_;
    const auto it =
        std::find_if(bodies_.begin(), bodies_.end(), [&](const auto& p) { return p.get() == b; });
    // Taken out of its slot before the erase, which would otherwise destroy the record.
    std::unique_ptr<BodyRecord> spare = std::move(*it);
    bodies_.erase(it);
    // Lets go of its Bullet objects as a destroyed record would, keeping its lists' room.
    std::vector<ColliderRecord*> solids = std::move(spare->solids);
    std::vector<ColliderRecord*> children = std::move(spare->children);
    std::vector<ColliderRecord*> triggers = std::move(spare->triggers);
    *spare = BodyRecord{};
    solids.clear();
    children.clear();
    triggers.clear();
    spare->solids = std::move(solids);
    spare->children = std::move(children);
    spare->triggers = std::move(triggers);
    spareBodies_.push_back(std::move(spare));
}

void BulletWorld::RemoveCollider(Collider& collider, bool deliverExits) {
    for (auto& pending : pendingColliders_) {
        if (pending.Get() == &collider) {
            pending.Reset();
        }
    }
    ColliderRecord* c = collider.record_;
    if (c == nullptr) {
        return;
    }
    // Copied now because the record is reset before the contacts are ended by serial.
    const uint64_t serial = c->serial;
    BodyRecord* body = c->body;
    Unlink(*c);
    if (body != nullptr) {
        // Rebuilds the body's shape at once. The compound, or the body itself, still points to
        // this collider's shape, which is freed when the record is reset below; waiting for the
        // next sync would leave a dangling pointer.
        FinishBody(*body);
    }
    collider.record_ = nullptr;
    c->collider = nullptr;
    const auto it = std::find_if(colliders_.begin(), colliders_.end(),
                                 [&](const auto& p) { return p.get() == c; });
    std::unique_ptr<ColliderRecord> spare = std::move(*it);
    colliders_.erase(it);
    *spare = ColliderRecord{};  // lets go of its shape and objects as a destroyed one would
    spareColliders_.push_back(std::move(spare));
    retiredShapes_.clear();
    retiredMeshes_.clear();
    EndContactsOf(serial, deliverExits);
}

// Puts a collider into the simulation by one of two ways: a solid on a body joins that body's list
// and becomes part of its shape at the next rebuild, while triggers and static colliders get a
// collision object of their own. The placement must be computed first, as the object is put there
// directly. A collider without a shape stays unlinked.
void BulletWorld::Link(ColliderRecord& c) {
    if (c.linked || c.shape == nullptr) {
        return;
    }
    if (c.body != nullptr && !c.key.trigger) {
        InsertBySerial(c.body->solids, &c);
        c.body->shapeDirty = true;
    } else {
        c.object = std::make_unique<btCollisionObject>();
        btCollisionObject& o = *c.object;
        o.setCollisionShape(c.shape.get());
        o.setUserPointer(&c);
        int group;
        if (c.body != nullptr) {
            o.setUserIndex(static_cast<int>(ObjectRole::BodyTrigger));
            o.setCollisionFlags(btCollisionObject::CF_KINEMATIC_OBJECT |
                                btCollisionObject::CF_NO_CONTACT_RESPONSE);
            o.setWorldTransform(c.body->body->getWorldTransform() * c.localTransform);
            InsertBySerial(c.body->triggers, &c);
            group = kBodyTrigger;
        } else {
            o.setUserIndex(static_cast<int>(ObjectRole::StaticCollider));
            o.setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT |
                                (c.key.trigger ? btCollisionObject::CF_NO_CONTACT_RESPONSE : 0));
            o.setWorldTransform(c.world);
            group = c.key.trigger ? kStaticTrigger : kStaticSolid;
        }
        // Moved by hand (and its bounds updated then), never by Bullet's sweep over awake
        // objects.
        o.setActivationState(ISLAND_SLEEPING);
        // Adding makes the broadphase proxy and works out its bounds, and the pair filter may read
        // the object from then on. Role, user pointer, flags, shape and transform therefore all
        // have to be set before this.
        world_.addCollisionObject(&o, group, MaskOf(group));
    }
    c.linked = true;
}

// Takes a collider out of the simulation but keeps its shape and placement, so Link can put it
// back. Calling it twice does no harm. The body's own shape changes only when FinishBody runs.
void BulletWorld::Unlink(ColliderRecord& c) {
    if (!c.linked) {
        return;
    }
    if (c.object != nullptr) {
        world_.removeCollisionObject(c.object.get());
        c.object.reset();
    }
    if (c.body != nullptr) {
        // The list is searched instead of asking `key.trigger`, because SyncCollider calls this
        // after BuildShape has stored the new key: a solid just turned into a trigger is still
        // among the solids.
        if (std::find(c.body->solids.begin(), c.body->solids.end(), &c) != c.body->solids.end()) {
            Erase(c.body->solids, &c);
            c.body->shapeDirty = true;
        }
        Erase(c.body->triggers, &c);
    }
    c.linked = false;
    // Tells SyncCollider that there is no compound child to update in place.
    c.childIndex = -1;
}

// Sets the shape aside instead of freeing it, and marks the record as having none. Sync frees what
// was retired after FinishBody has run for every body.
void BulletWorld::Retire(ColliderRecord& c) {
    // A body's compound may still hold the old shape until the body is rebuilt.
    if (c.shape != nullptr) {
        retiredShapes_.push_back(std::move(c.shape));
    }
    // A mesh shape reads its vertices and indices from this data without owning them, so the data
    // has to live at least as long as the shape.
    if (c.mesh != nullptr) {
        retiredMeshes_.push_back(std::move(c.mesh));
    }
    c.built = BuiltShape::None;
}

// Brings the record's shape in line with `key`. When the kind stays the same the shape is resized
// in place and the result is false, so the caller only updates bounds and mass. True means the
// shape object was replaced or dropped and the collider must be linked anew.
bool BulletWorld::BuildShape(ColliderRecord& c, const Collider& collider, const ShapeKey& key) {
    c.key = key;
    // Box, sphere and capsule are symmetric, so a mirroring scale changes nothing but the sign,
    // which would give negative sizes.
    const glm::vec3 scale = glm::abs(key.scale);
    bool replaced = false;
    switch (key.kind) {
        case ColliderKind::Box: {
            if (c.built != BuiltShape::Box) {
                Retire(c);
                c.shape = std::make_unique<ResizableBox>();
                c.built = BuiltShape::Box;
                replaced = true;
            }
            // Size (1, 2, 0) with scale (2, 1, 1) gives half extents (1, 1, 0.0001): the flat side
            // is raised to the minimum.
            const glm::vec3 half =
                glm::max(glm::abs(key.size) * scale * 0.5f, glm::vec3(kSmallest));
            // Resize subtracts the margin from the half extents, so it must stay below the
            // thinnest one. A quarter of that does: a half extent of 1 keeps the full 0.04, while
            // 0.1 gets 0.025.
            const btScalar margin =
                key.trigger
                    ? 0.0f
                    : std::min(kSolidBoxMargin, 0.25f * std::min(half.x, std::min(half.y, half.z)));
            static_cast<ResizableBox&>(*c.shape).Resize(ToBt(half), margin);
            break;
        }
        case ColliderKind::Sphere: {
            if (c.built != BuiltShape::Sphere) {
                Retire(c);
                c.shape = std::make_unique<btSphereShape>(0.5f);
                c.built = BuiltShape::Sphere;
                replaced = true;
            }
            // A sphere cannot be stretched, so the largest axis decides: radius 0.5 under scale
            // (1, 3, 2) becomes 1.5.
            const float r = std::max(
                std::abs(key.radius) * std::max(scale.x, std::max(scale.y, scale.z)), kSmallest);
            static_cast<btSphereShape&>(*c.shape).setUnscaledRadius(r);
            break;
        }
        case ColliderKind::Capsule: {
            if (c.built != BuiltShape::Capsule) {
                Retire(c);
                c.shape = std::make_unique<ResizableCapsule>();
                c.built = BuiltShape::Capsule;
                replaced = true;
            }
            const int axis = std::clamp(key.direction, 0, 2);
            // The radius follows the larger scale of the two axes across the capsule; for axis 1
            // these are 2 and 0.
            const float r = std::max(
                std::abs(key.radius) * std::max(scale[(axis + 1) % 3], scale[(axis + 2) % 3]),
                kSmallest);
            // The height includes both caps. Height 2 with radius 0.5 gives 1 - 0.5 = 0.5 to each
            // side; height 0.6 would give -0.2, so it becomes 0 and the capsule is a sphere.
            const float halfSegment = std::max(0.0f, std::abs(key.height) * scale[axis] * 0.5f - r);
            static_cast<ResizableCapsule&>(*c.shape).Resize(axis, r, halfSegment);
            break;
        }
        case ColliderKind::Mesh:
            replaced = BuildMesh(c, static_cast<const MeshCollider&>(collider), key);
            break;
    }
    // A mesh collider without a mesh has no shape here. The pointer back to the record is what
    // ChildPairCallback reads.
    if (c.shape != nullptr) {
        c.shape->setUserPointer(&c);
    }
    return replaced;
}

// Builds or updates the shape of a mesh collider, either a convex hull or a triangle mesh with a
// tree. If the counts match the last build, new positions are written into the existing shape. The
// result means the same as that of BuildShape.
bool BulletWorld::BuildMesh(ColliderRecord& c, const MeshCollider& collider, const ShapeKey& key) {
    if (!collider.HasMesh()) {
        // Losing a shape counts as a replacement, so the caller unlinks the collider. Its record
        // then stays at None, and every sync tries again until a mesh is there.
        const bool had = c.shape != nullptr;
        Retire(c);
        return had;
    }
    const std::span<const glm::vec3> vertices = collider.Vertices();
    const std::span<const uint32_t> indices = collider.Indices();
    const glm::vec3 scale = key.scale;  // signed: a mirrored mesh stays mirrored
    if (key.convex) {
        const btScalar margin = key.trigger ? 0.0f : kSolidHullMargin;
        if (c.built == BuiltShape::Hull &&
            static_cast<btConvexHullShape&>(*c.shape).getNumPoints() ==
                static_cast<int>(vertices.size())) {
            auto& hull = static_cast<btConvexHullShape&>(*c.shape);
            btVector3* points = hull.getUnscaledPoints();
            for (size_t i = 0; i < vertices.size(); ++i) {
                points[i] = ToBt(vertices[i] * scale);
            }
            hull.setMargin(margin);
            // The points were written straight into the hull's array, which leaves its cached
            // bounds at the old positions.
            hull.recalcLocalAabb();
            return false;
        }
        Retire(c);
        auto hull = std::make_unique<btConvexHullShape>();
        for (const glm::vec3& v : vertices) {
            // The flag puts off the bounds, which are computed once after the last point instead
            // of once for each.
            hull->addPoint(ToBt(v * scale), false);
        }
        hull->setMargin(margin);
        hull->recalcLocalAabb();
        c.shape = std::move(hull);
        c.built = BuiltShape::Hull;
        return true;
    }
    // Start inside out, so that the first vertex sets both corners.
    btVector3 min(BT_LARGE_FLOAT, BT_LARGE_FLOAT, BT_LARGE_FLOAT);
    btVector3 max = -min;
    // The stored vertices are single numbers, three to a vertex, hence the factor. Only the counts
    // are compared, so the indices are copied again below as well.
    if (c.built == BuiltShape::TriangleMesh && c.mesh->vertices.size() == vertices.size() * 3 &&
        c.mesh->indices.size() == indices.size()) {
        // Same topology: move the vertices and refit the tree, no allocation.
        for (size_t i = 0; i < vertices.size(); ++i) {
            const glm::vec3 v = vertices[i] * scale;
            c.mesh->vertices[i * 3 + 0] = v.x;
            c.mesh->vertices[i * 3 + 1] = v.y;
            c.mesh->vertices[i * 3 + 2] = v.z;
            min.setMin(ToBt(v));
            max.setMax(ToBt(v));
        }
        for (size_t i = 0; i < indices.size(); ++i) {
            c.mesh->indices[i] = static_cast<int>(indices[i]);
        }
        // The tree stores its boxes quantized within these bounds, so they must enclose every
        // moved vertex. Refitting keeps the tree's structure and renews only its boxes.
        static_cast<btBvhTriangleMeshShape&>(*c.shape).refitTree(min, max);
        return false;
    }
    Retire(c);
    auto mesh = std::make_unique<MeshData>();
    mesh->vertices.reserve(vertices.size() * 3);
    for (const glm::vec3& v : vertices) {
        const glm::vec3 s = v * scale;
        mesh->vertices.insert(mesh->vertices.end(), {s.x, s.y, s.z});
    }
    mesh->indices.assign(indices.begin(), indices.end());
    // The interface keeps raw pointers into both vectors, so they must not grow or be reassigned
    // from here on. Moving the owning pointer into the record leaves them where they are.
    mesh->interface = std::make_unique<btTriangleIndexVertexArray>(
        static_cast<int>(indices.size() / 3), mesh->indices.data(), 3 * sizeof(int),
        static_cast<int>(vertices.size()), mesh->vertices.data(), 3 * sizeof(btScalar));
    // The flags ask for the quantized tree and for building it right away.
    c.shape = std::make_unique<btBvhTriangleMeshShape>(mesh->interface.get(), true, true);
    c.mesh = std::move(mesh);
    c.built = BuiltShape::TriangleMesh;
    return true;
}

// Collects what the shape depends on, so that comparing two keys shows whether it must be rebuilt.
// Fields the kind does not use keep their defaults. The scale keeps its sign, which matters to
// meshes.
ShapeKey BulletWorld::KeyOf(const Collider& collider, const glm::vec3& scale) {
    ShapeKey key;
    key.kind = collider.Kind();
    key.trigger = collider.IsTrigger();
    key.scale = scale;
    switch (key.kind) {
        case ColliderKind::Box:
            key.size = static_cast<const BoxCollider&>(collider).Size();
            break;
        case ColliderKind::Sphere:
            key.radius = static_cast<const SphereCollider&>(collider).Radius();
            break;
        case ColliderKind::Capsule: {
            const auto& capsule = static_cast<const CapsuleCollider&>(collider);
            key.radius = capsule.Radius();
            key.height = capsule.Height();
            key.direction = static_cast<int32_t>(capsule.Direction());
            break;
        }
        case ColliderKind::Mesh: {
            const auto& mesh = static_cast<const MeshCollider&>(collider);
            // Vertices are not compared; a change of mesh is noticed through this number.
            key.meshVersion = mesh.MeshVersion();
            key.convex = mesh.IsConvex();
            break;
        }
    }
    return key;
}

// ---------------------------------------------------------------------------------------------
// Sync

void BulletWorld::Sync() {
    // New bodies first, so colliders joining with them find them.
    for (const Weak<Rigidbody>& pending : pendingBodies_) {
        Rigidbody* b = pending.Get();
        // An entry can be empty after a removal, its component may have been disabled since, or
        // the same one may have been queued twice.
        if (b != nullptr && b->registered_ && b->record_ == nullptr) {
            CreateBodyRecord(*b);
        }
    }
    pendingBodies_.clear();
    for (const Weak<Collider>& pending : pendingColliders_) {
        Collider* c = pending.Get();
        if (c != nullptr && c->registered_ && c->record_ == nullptr) {
            CreateColliderRecord(*c);
        }
    }
    pendingColliders_.clear();

    // The three passes depend on their order. Colliders need their body's current scale, so bodies
    // come first; colliders then only mark what changed on a body, and FinishBody does the costly
    // work once, however many of them changed.
    for (auto& b : bodies_) {
        SyncBody(*b);
    }
    for (auto& c : colliders_) {
        SyncCollider(*c);
    }
    for (auto& b : bodies_) {
        FinishBody(*b);
    }
    // By now no body's shape refers to a retired one. The mesh data goes after the shapes that
    // point to it.
    retiredShapes_.clear();
    retiredMeshes_.clear();
}

void BulletWorld::SyncBody(BodyRecord& b) {
    Rigidbody& rb = *b.rigidbody;
    const BodySettings settings{
        rb.mass_,       rb.linearDamping_, rb.angularDamping_,    rb.isKinematic_,
        rb.useGravity_, rb.constraints_,   rb.collisionDetection_};
    if (!b.settingsApplied || !(settings == b.applied)) {
        ApplySettings(b, settings);
    }
    if (b.placed && Unchanged(rb.GetTransform(), b.placedAt)) {
        return;  // where the last sync or write-back left it
    }
    Chain chain;
    Walk(rb.GetTransform(), nullptr, chain);
    b.placedAt = Transform::ChangeClock();
    // Stored even if the body did not move, because BodyLocal uses it to place the colliders.
    b.placement.scale = chain.world.scale;
    // Bullet is touched only when position or rotation really differ. A change of scale alone gets
    // this far but must not wake or reset the body.
    if (!b.placed || chain.world.position != b.placement.position ||
        chain.world.rotation != b.placement.rotation) {
        // Moved by game code (or new): the body jumps there, keeping its velocity.
        b.placement = chain.world;
        b.placed = true;
        const btTransform t = ToTransform(chain.world.position, chain.world.rotation);
        b.body->setCenterOfMassTransform(t);
        // Both transforms jump together. If this one stayed behind, a kinematic body would seem to
        // have travelled the whole way in one step and would push things with that speed.
        b.body->setInterpolationWorldTransform(t);
        // A body not yet added has no proxy to update; adding it computes the bounds.
        if (b.inWorld) {
            world_.updateSingleAabb(b.body.get());
        }
        if (!b.applied.kinematic) {
            b.body->activate(true);
        }
        b.triggersMoved = true;
    }
}

// Copies changed settings to the Bullet body. What needs the final shape or a new collision group
// is only marked here and done by FinishBody in the same sync.
void BulletWorld::ApplySettings(BodyRecord& b, const BodySettings& s) {
    btRigidBody& body = *b.body;
    Rigidbody& rb = *b.rigidbody;
    const bool first = !b.settingsApplied;
    if (first || s.kinematic != b.applied.kinematic) {
        // The collision group is fixed when a body is added, so a switch between kinematic and
        // dynamic means removing it and adding it again.
        b.needsReadd = true;
        b.massDirty = true;
        if (s.kinematic) {
            body.setCollisionFlags(body.getCollisionFlags() |
                                   btCollisionObject::CF_KINEMATIC_OBJECT);
            // A sleeping kinematic body would stop following its moves.
            body.forceActivationState(DISABLE_DEACTIVATION);
            body.setLinearVelocity(btVector3(0, 0, 0));
            body.setAngularVelocity(btVector3(0, 0, 0));
        } else {
            body.setCollisionFlags(body.getCollisionFlags() &
                                   ~btCollisionObject::CF_KINEMATIC_OBJECT);
            body.forceActivationState(ACTIVE_TAG);
            body.setDeactivationTime(0);
            // The velocity game code wrote while the body was kinematic now applies.
            rb.velocityWritten_ = true;
            rb.angularVelocityWritten_ = true;
        }
        // A body starts from rest where it is: no sweep from an old placement.
        body.setInterpolationWorldTransform(body.getWorldTransform());
    }
    if (first || s.mass != b.applied.mass) {
        b.massDirty = true;
    }
    const bool gravity = s.gravity && !s.kinematic;
    // Bullet keeps the acceleration and recomputes the force from it when the mass is set, so this
    // may run before ApplyMass.
    body.setGravity(gravity ? ToBt(gravity_) : btVector3(0, 0, 0));
    body.setDamping(std::clamp(s.linearDamping, 0.0f, 1.0f),
                    std::clamp(s.angularDamping, 0.0f, 1.0f));
    const RigidbodyConstraints c = s.constraints;
    // A frozen axis gets factor 0: freezing Y gives (1, 0, 1). ApplyInputs multiplies the
    // velocities it sets by the same factors.
    body.setLinearFactor(btVector3(HasAny(c, RigidbodyConstraints::FreezePositionX) ? 0.0f : 1.0f,
                                   HasAny(c, RigidbodyConstraints::FreezePositionY) ? 0.0f : 1.0f,
                                   HasAny(c, RigidbodyConstraints::FreezePositionZ) ? 0.0f : 1.0f));
    body.setAngularFactor(
        btVector3(HasAny(c, RigidbodyConstraints::FreezeRotationX) ? 0.0f : 1.0f,
                  HasAny(c, RigidbodyConstraints::FreezeRotationY) ? 0.0f : 1.0f,
                  HasAny(c, RigidbodyConstraints::FreezeRotationZ) ? 0.0f : 1.0f));
    if (s.mode != b.applied.mode) {
        b.massDirty = true;  // the swept sphere follows the shape's size
    }
    b.applied = s;
    b.settingsApplied = true;
}

// Brings one collider up to date in a fixed order: its body, its layer, its shape, its placement,
// then linking. Unlinking on the way is how the earlier parts ask for a fresh Link at the end,
// when shape and placement are both current.
void BulletWorld::SyncCollider(ColliderRecord& c) {
    Collider& collider = *c.collider;
    const Transform& transform = collider.GetTransform();
    const Transform* bodyTransform = c.body ? &c.body->rigidbody->GetTransform() : nullptr;
    bool reused = WalkCached(transform, c.body, c.walked);
    const ColliderRecord::Walked& chain = c.walked;

    // Which body holds it changes only when the chain or the set of bodies changes.
    if (chain.signature != c.chain || c.bodiesEpoch != bodiesEpoch_ ||
        (bodyTransform != nullptr && !chain.reachedStop)) {
        c.chain = chain.signature;
        c.bodiesEpoch = bodiesEpoch_;
        BodyRecord* body = FindBody(transform);
        if (body != c.body) {
            // Must see the old body, from whose lists the collider is taken.
            Unlink(c);
            c.body = body;
            bodyTransform = body ? &body->rigidbody->GetTransform() : nullptr;
            // The first walk was relative to another body or to none. `chain` refers to the cache
            // and so shows the new result.
            reused = WalkCached(transform, body, c.walked);
            c.placed = false;
        }
    }

    // The layer is later used as a shift count and as an index into the matrix, so it has to be in
    // range.
    const int layer = std::clamp(collider.Owner().Layer(), 0, PhysicsWorld::kLayerCount - 1);
    const bool layerChanged = layer != c.layer;
    c.layer = layer;

    bool resized = false;
    const ShapeKey key = KeyOf(collider, chain.world.scale);
    if (c.built == BuiltShape::None || !(key == c.key)) {
        // Solids on a body live in its shape and triggers in an object of their own, and for
        // static colliders flags and group differ. A changed trigger flag therefore needs a relink
        // even if the shape was resized in place.
        const bool triggerChanged = key.trigger != c.key.trigger;
        const bool replaced = BuildShape(c, collider, key);
        if (replaced || triggerChanged) {
            Unlink(c);
        } else {
            resized = true;
        }
    }

    bool moved = false;
    const glm::vec3& center = collider.Center();
    // The same chain and centre: the placement found last time still holds.
    const bool samePlace = reused && c.placed && center == c.center;
    c.center = center;
    if (c.body != nullptr) {
        const LocalFrame local = samePlace ? c.local
                                           : BodyLocal(chain.relative, c.body->placement.scale,
                                                       chain.world.scale, center);
        if (!c.placed || !(local == c.local)) {
            // A lone collider at the body's origin is used without a compound, so gaining or
            // losing that placement changes how the body's shape is built.
            const bool identityChanged = local.IsIdentity() != c.local.IsIdentity();
            c.local = local;
            c.localTransform = ToTransform(local.position, local.rotation);
            c.placed = true;
            moved = true;
            if (c.linked && !c.key.trigger) {
                // Without a compound, or with no index in it, there is no child transform to
                // change, so the shape is rebuilt.
                if (c.body->direct || identityChanged || c.childIndex < 0) {
                    c.body->shapeDirty = true;
                } else {
                    // The false leaves the compound's bounds stale; FinishBody recomputes them
                    // once after all children have moved.
                    c.body->compound->updateChildTransform(c.childIndex, c.localTransform, false);
                    c.body->childrenMoved = true;
                }
            }
            if (c.key.trigger) {
                c.body->triggersMoved = true;
            }
        }
        if (resized && c.linked && !c.key.trigger) {
            c.body->childrenMoved = true;
            // The inertia and the radius of the swept sphere both follow the shape's size.
            c.body->massDirty = true;
        }
        if (resized && c.key.trigger) {
            c.body->triggersMoved = true;
        }
    } else if (!samePlace) {
        const btTransform world = ShapeWorld(chain.world, center);
        // An exact comparison: a static collider that stayed in place costs no bounds update.
        if (!c.placed || !(world == c.world)) {
            c.world = world;
            c.placed = true;
            moved = true;
            if (c.object != nullptr) {
                c.object->setWorldTransform(world);
            }
        }
    }

    if (!c.linked) {
        Link(c);
    } else if (c.object != nullptr && c.body == nullptr && (moved || resized)) {
        world_.updateSingleAabb(c.object.get());
    }
    if (layerChanged && c.linked) {
        if (c.object != nullptr) {
            // The layer test ran when the pairs were admitted; refreshing the proxy makes the
            // broadphase ask the filter again.
            world_.refreshBroadphaseProxy(c.object.get());
        } else if (c.body != nullptr && c.body->inWorld && UpdateLayerBits(*c.body)) {
            world_.refreshBroadphaseProxy(c.body->body.get());
        }
    }
}

// Carries out what the sync marked on a body. The order matters: a rebuilt shape marks mass and
// re-adding as due, the mass needs the final shape, and Bullet sorts a body as static or not when
// it is added, which depends on its mass and flags.
void BulletWorld::FinishBody(BodyRecord& b) {
    if (b.shapeDirty) {
        RebuildBodyShape(b);
    } else if (b.childrenMoved) {
        if (!b.direct && b.compound != nullptr) {
            b.compound->recalculateLocalAabb();
        }
        if (b.inWorld) {
            world_.updateSingleAabb(b.body.get());
        }
    }
    b.childrenMoved = false;
    if (b.massDirty) {
        ApplyMass(b);
    }
    if (b.needsReadd) {
        if (b.inWorld) {
            world_.removeRigidBody(b.body.get());
        }
        const int group = b.applied.kinematic ? kKinematic : kDynamic;
        // The flag set in CreateBodyRecord keeps this call from overwriting the body's own gravity
        // with the world's.
        world_.addRigidBody(b.body.get(), group, MaskOf(group));
        b.inWorld = true;
        b.needsReadd = false;
    }
    if (b.triggersMoved) {
        PlaceBodyTriggers(b);
    }
}

// Chooses among three shapes: the empty one for a body without solids, the collider's own shape
// for a single solid at the body's origin, and a compound for the rest.
void BulletWorld::RebuildBodyShape(BodyRecord& b) {
    b.children.clear();
    for (ColliderRecord* s : b.solids) {
        s->childIndex = -1;
        if (s->shape != nullptr) {
            b.children.push_back(s);
        }
    }
    btCollisionShape* shape = &emptyShape_;
    b.direct = false;
    if (b.children.size() == 1 && b.children[0]->local.IsIdentity()) {
        shape = b.children[0]->shape.get();
        b.children[0]->childIndex = 0;
        b.direct = true;
    } else if (!b.children.empty()) {
        if (b.compound == nullptr) {
            b.compound = std::make_unique<btCompoundShape>(false);
        }
        while (b.compound->getNumChildShapes() > 0) {
            // Taking the last child each time means no other child changes its index.
            b.compound->removeChildShapeByIndex(b.compound->getNumChildShapes() - 1);
        }
        for (size_t i = 0; i < b.children.size(); ++i) {
            // The index is the same in `children` and in the compound, which SyncCollider relies
            // on when it moves a child.
            b.children[i]->childIndex = static_cast<int>(i);
            b.compound->addChildShape(b.children[i]->localTransform, b.children[i]->shape.get());
        }
        shape = b.compound.get();
    }
    b.body->setCollisionShape(shape);
    UpdateLayerBits(b);
    b.shapeDirty = false;
    b.massDirty = true;
    // Cached pair algorithms belong to the old shape; re-adding the body drops them.
    b.needsReadd = true;
}

// Recomputes the unions the pair filter and ray casts read, and tells whether they changed.
// Children on layers 0 and 3 give bits 1 + 8 = 9. It reads `children`, so a solid linked since the
// last rebuild is not counted yet.
bool BulletWorld::UpdateLayerBits(BodyRecord& b) {
    uint32_t bits = 0;
    uint32_t with = 0;
    for (const ColliderRecord* c : b.children) {
        bits |= 1u << c->layer;
        with |= layerMatrix_[c->layer];
    }
    const bool changed = bits != b.layerBits || with != b.collidesWith;
    b.layerBits = bits;
    b.collidesWith = with;
    return changed;
}

void BulletWorld::ApplyMass(BodyRecord& b) {
    btRigidBody& body = *b.body;
    const btCollisionShape& shape = *body.getCollisionShape();
    if (b.applied.kinematic) {
        body.setMassProps(0.0f, btVector3(0, 0, 0));
        // Mass zero marks a body static; this one is kinematic.
        body.setCollisionFlags((body.getCollisionFlags() & ~btCollisionObject::CF_STATIC_OBJECT) |
                               btCollisionObject::CF_KINEMATIC_OBJECT);
    } else {
        // Bullet takes a mass of zero as static, so a dynamic body keeps at least this much.
        const btScalar mass = std::max(b.applied.mass, 1e-6f);
        body.setMassProps(mass, Inertia(shape, mass));
    }
    body.updateInertiaTensor();
    // Continuous detection sweeps a sphere a little smaller than the body along its motion.
    if (b.applied.mode != CollisionDetectionMode::Discrete && !b.applied.kinematic &&
        !b.children.empty()) {
        btVector3 min, max;
        shape.getAabb(btTransform::getIdentity(), min, max);
        const btVector3 size = max - min;
        // The thinnest side decides. A body of size 1 x 2 x 0.5 gets radius 0.25: the sweep starts
        // once it moves more than 0.25 in a step, with a sphere of radius 0.2.
        const btScalar radius = 0.5f * size[size.minAxis()];
        body.setCcdMotionThreshold(radius);
        body.setCcdSweptSphereRadius(radius * 0.8f);
    } else {
        // Zero turns the sweep off.
        body.setCcdMotionThreshold(0.0f);
    }
    b.massDirty = false;
}

// Triggers on a body are separate objects and do not follow it by themselves. Their bounds are
// updated here too, since they are kept asleep and the world passes over them.
void BulletWorld::PlaceBodyTriggers(BodyRecord& b) {
    b.triggersMoved = false;
    const btTransform& body = b.body->getWorldTransform();
    for (ColliderRecord* t : b.triggers) {
        t->object->setWorldTransform(body * t->localTransform);
        world_.updateSingleAabb(t->object.get());
    }
}

// ---------------------------------------------------------------------------------------------
// Step

void BulletWorld::ApplyInputs(BodyRecord& b, float dt) {
    // What a body was pushed with since the last step, each amount with how it reaches the body,
    // applied in this order. Kinematic bodies take no push; theirs are dropped all the same.
    struct Push {
        glm::vec3 Rigidbody::*amount;
        void (*apply)(btRigidBody& body, const btVector3& amount);
    };
    // The last three are angular. Only the two velocity changes multiply by the body's factor
    // themselves; Bullet's force, impulse and torque calls already respect frozen axes.
    static constexpr Push pushes[] = {
        {&Rigidbody::pendingForce_,
         [](btRigidBody& body, const btVector3& amount) { body.applyCentralForce(amount); }},
        {&Rigidbody::pendingImpulse_,
         [](btRigidBody& body, const btVector3& amount) { body.applyCentralImpulse(amount); }},
        {&Rigidbody::pendingVelocityChange_,
         [](btRigidBody& body, const btVector3& amount) {
             body.setLinearVelocity(body.getLinearVelocity() + amount * body.getLinearFactor());
         }},
        {&Rigidbody::pendingTorque_,
         [](btRigidBody& body, const btVector3& amount) { body.applyTorque(amount); }},
        {&Rigidbody::pendingAngularImpulse_,
         [](btRigidBody& body, const btVector3& amount) { body.applyTorqueImpulse(amount); }},
        {&Rigidbody::pendingAngularVelocityChange_,
         [](btRigidBody& body, const btVector3& amount) {
             body.setAngularVelocity(body.getAngularVelocity() + amount * body.getAngularFactor());
         }},
    };
    Rigidbody& rb = *b.rigidbody;
    btRigidBody& body = *b.body;
    b.velocityBeforeStep = btVector3(0, 0, 0);
    if (b.applied.kinematic) {
        if (rb.hasMovePosition_ || rb.hasMoveRotation_) {
            // Starts from the current transform, so a move of only the position keeps the
            // rotation, and the other way round.
            btTransform target = body.getWorldTransform();
            if (rb.hasMovePosition_) {
                target.setOrigin(ToBt(rb.movePosition_));
            }
            if (rb.hasMoveRotation_) {
                target.setRotation(ToBt(rb.moveRotation_));
            }
            // Moving 0.1 in a step of 0.02 gives a velocity of 5. `dt` must not be zero.
            b.velocityBeforeStep = (target.getOrigin() - body.getWorldTransform().getOrigin()) / dt;
            // The interpolation transform stays behind: the step derives the body's velocity
            // from the way between the two, so it pushes what it meets.
            body.setWorldTransform(target);
            b.moving = true;
        }
    } else {
        bool wake = rb.wakeUp_;
        if (rb.hasMovePosition_ || rb.hasMoveRotation_) {
            btTransform target = body.getWorldTransform();
            if (rb.hasMovePosition_) {
                target.setOrigin(ToBt(rb.movePosition_));
            }
            if (rb.hasMoveRotation_) {
                target.setRotation(ToBt(rb.moveRotation_));
            }
            body.setCenterOfMassTransform(target);
            // For a dynamic body the move is a jump: both transforms go to the target, and its
            // velocity stays what it was.
            body.setInterpolationWorldTransform(target);
            b.moving = true;
            wake = true;
        }
        const btVector3 linearFactor = body.getLinearFactor();
        const btVector3 angularFactor = body.getAngularFactor();
        // A written velocity replaces the current one, and the pushes below add to it; the other
        // order would lose them.
        if (rb.velocityWritten_) {
            body.setLinearVelocity(ToBt(rb.velocity_) * linearFactor);
            wake = true;
        }
        if (rb.angularVelocityWritten_) {
            body.setAngularVelocity(ToBt(rb.angularVelocity_) * angularFactor);
            wake = true;
        }
        if (rb.pushed_) {
            for (const Push& push : pushes) {
                // Amounts that are zero, or that cancelled out, do not wake a sleeping body.
                if (const glm::vec3& amount = rb.*push.amount; amount != glm::vec3(0.0f)) {
                    push.apply(body, ToBt(amount));
                    wake = true;
                }
            }
        }
        if (wake) {
            body.activate(true);
        }
        // Includes written velocities, impulses and velocity changes, but not forces, which Bullet
        // integrates during the step.
        b.velocityBeforeStep = body.getLinearVelocity();
    }
    // Cleared for kinematic bodies as well, so that an old request does not act when a body later
    // becomes dynamic.
    rb.velocityWritten_ = false;
    rb.angularVelocityWritten_ = false;
    rb.hasMovePosition_ = false;
    rb.hasMoveRotation_ = false;
    rb.wakeUp_ = false;
    if (rb.pushed_) {
        rb.pushed_ = false;
        for (const Push& push : pushes) {
            rb.*push.amount = glm::vec3(0.0f);
        }
    }
}

// Copies the step's result to the component and its transform, touching the transform only where
// something changed. It also records the stamps by which the next sync recognises this change as
// its own.
void BulletWorld::WriteBack(BodyRecord& b) {
    Rigidbody& rb = *b.rigidbody;
    btRigidBody& body = *b.body;
    rb.sleeping_ = !b.applied.kinematic && body.getActivationState() == ISLAND_SLEEPING;
    // The velocity of a kinematic body is left as game code wrote it; ApplySettings hands it to
    // Bullet if the body turns dynamic.
    if (!b.applied.kinematic) {
        rb.velocity_ = ToGlm(body.getLinearVelocity());
        rb.angularVelocity_ = ToGlm(body.getAngularVelocity());
    }
    // A body that was moved by request is written back even if it has fallen asleep within the
    // step.
    if (rb.sleeping_ && !b.moving) {
        return;
    }
    const btTransform& t = body.getWorldTransform();
    const glm::vec3 position = ToGlm(t.getOrigin());
    // A body that does not turn keeps its rotation exactly: Bullet's integration would add
    // rounding noise to it every step.
    const bool turns = b.moving || !body.getAngularVelocity().isZero();
    const bool moves = position != b.placement.position;
    b.moving = false;
    if (!moves && !turns) {
        return;
    }
    Transform& transform = rb.GetTransform();
    // The stamps before and after the write let WalkCached tell this change from one made by game
    // code.
    b.writtenFrom = transform.ChangeStamp();
    if (moves) {
        transform.SetPosition(position);
    }
    if (turns) {
        transform.SetRotation(ToGlm(t.getRotation()));
    }
    b.writtenStamp = transform.ChangeStamp();
    if (transform.Parent() == nullptr) {
        // What Walk composes for a root, without the arithmetic.
        b.placement =
            Placement{transform.LocalPosition(), transform.LocalRotation(), transform.LocalScale()};
    } else {
        Chain chain;
        // Setting a world position below a parent goes through local values and may round. The
        // placement is therefore composed again as SyncBody would do it, so that its exact
        // comparison does not take the rounding for a move.
        Walk(transform, nullptr, chain);
        b.placement = chain.world;
    }
    // Together with Unchanged, this lets the next sync skip the body if nobody touches its chain.
    b.placedAt = Transform::ChangeClock();
    b.triggersMoved = true;
}

// Sync has to come first so that the inputs reach bodies that have their records, mass and shape.
// Write-back must precede the contact pass, which needs the triggers where the bodies ended up.
void BulletWorld::Step(float dt) {
    Sync();
    for (auto& b : bodies_) {
        ApplyInputs(*b, dt);
    }
    // With zero substeps Bullet advances once by exactly `dt`, without saving up time or
    // interpolating.
    world_.stepSimulation(dt, 0, dt);
    ++stepCount_;
    for (auto& b : bodies_) {
        WriteBack(*b);
        if (b->triggersMoved) {
            // Done here and not at the next sync, because the triggers have to be in place before
            // the overlaps are measured.
            PlaceBodyTriggers(*b);
        }
    }
    // Bounds at the placements the step ended with, for the trigger pass.
    world_.updateAabbs();
    FindContacts();
    UpdateContacts();
    KeepRoom();
}

namespace {

// Grows a list that has less room than `need`, with headroom, so that a count creeping up step
// by step reallocates only now and then.
template <class List, class Count>
void Room(List& list, Count need) {
    // A need of 100 reserves 150, so nothing grows again until 151, which reserves 226.
    if (list.capacity() < need) {
        list.reserve(need + need / 2);
    }
}

}  // namespace

void StepSolver::Reserve(int bodies, int points) {
    Room(m_tmpSolverBodyPool, bodies + 1);  // one more for the shared fixed body
    Room(m_tmpSolverContactConstraintPool, points);
    // Room for two friction directions per point, should the solver mode ask for them; the
    // order lists as long as the longest list they order.
    Room(m_tmpSolverContactFrictionConstraintPool, 2 * points);
    Room(m_orderTmpConstraintPool, 2 * points);
    Room(m_orderFrictionConstraintPool, 2 * points);
}

void BulletWorld::KeepRoom() {
    // Most bodies rest on something and most colliders touch one thing: a world starts with room
    // for that much, and the lists follow the busiest step seen since.
    const int bodies = static_cast<int>(bodies_.size());
    solver_.Reserve(world_.getNumCollisionObjects(), std::max(manifoldPoints_, 2 * bodies));
    const size_t need = std::max(contacts_.size(), colliders_.size());
    Room(found_, need);
    Room(contacts_, need);
    Room(exits_, need);
    Room(keys_, need);
    Room(foundOrder_, need);
    Room(contactOrder_, need);
}

// ---------------------------------------------------------------------------------------------
// Ray casts

namespace {

// Keeps the closest hit that passes the layer mask and the trigger choice. Filtering takes two
// stages: needsCollision drops whole objects, and addSingleResult checks the single collider,
// since a body may carry several layers. `record` belongs to the last accepted hit, which is the
// closest one because Bullet reports only hits nearer than the current fraction.
struct RayCallback final : btCollisionWorld::ClosestRayResultCallback {
    RayCallback(const btVector3& from, const btVector3& to, uint32_t mask, bool triggers)
        : ClosestRayResultCallback(from, to), mask(mask), triggers(triggers) {}

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        const auto& object = *static_cast<const btCollisionObject*>(proxy->m_clientObject);
        switch (RoleOf(object)) {
            case ObjectRole::StaticCollider:
            case ObjectRole::BodyTrigger: {
                const ColliderRecord& r = *RecordOf(object);
                return (triggers || !r.key.trigger) && (mask >> r.layer & 1u) != 0;
            }
            case ObjectRole::Body: {
                const auto& b = *static_cast<const BodyRecord*>(object.getUserPointer());
                // The union only says that some child may match, so the child that is hit is
                // checked again later. No trigger test is needed, as a body's own shape holds
                // solids only.
                return !b.children.empty() && (b.layerBits & mask) != 0;
            }
            default:
                return false;
        }
    }

    btScalar addSingleResult(btCollisionWorld::LocalRayResult& result,
                             bool normalInWorld) override {
        ColliderRecord* r = Resolve(*result.m_collisionObject, result.m_localShapeInfo);
        if (r == nullptr || (mask >> r->layer & 1u) == 0) {
            // Returning the unchanged fraction keeps the ray at its present length, so shapes
            // behind the rejected one can still be found.
            return m_closestHitFraction;  // passes through
        }
        record = r;
        return ClosestRayResultCallback::addSingleResult(result, normalInWorld);
    }

    static ColliderRecord* Resolve(const btCollisionObject& object,
                                   const btCollisionWorld::LocalShapeInfo* info) {
        // A single convex shape reports no local info; part 0 and index -1 take its place.
        return info != nullptr
                   ? BulletWorld::ColliderAt(object, info->m_shapePart, info->m_triangleIndex)
                   : BulletWorld::ColliderAt(object, 0, -1);
    }

    uint32_t mask;
    bool triggers;
    ColliderRecord* record = nullptr;
};

}  // namespace

bool BulletWorld::Raycast(const glm::vec3& origin, const glm::vec3& direction, RaycastHit& hit,
                          float maxDistance, uint32_t layerMask, QueryTriggers triggers) {
    const float length = glm::length(direction);
    // Written as negated comparisons so that NaN is refused as well, along with a zero direction.
    if (!(length > 0.0f) || !(maxDistance > 0.0f)) {
        return false;
    }
    // Lets the ray see components added, moved or changed since the last step. The cast therefore
    // does a sync's work, and `hit` stays untouched whenever the result is false.
    Sync();
    // The limit keeps an infinite distance from reaching Bullet as an end point that is not
    // finite.
    const float distance = std::min(maxDistance, PhysicsWorld::kMaxRayDistance);
    const glm::vec3 unit = direction / length;
    const btVector3 from = ToBt(origin);
    const btVector3 to = ToBt(origin + unit * distance);
    RayCallback callback(from, to, layerMask, triggers == QueryTriggers::Collide);
    world_.rayTest(from, to, callback);
    if (!callback.hasHit() || callback.record == nullptr || callback.record->collider == nullptr) {
        return false;
    }
    hit.point = ToGlm(callback.m_hitPointWorld);
    hit.normal = glm::normalize(ToGlm(callback.m_hitNormalWorld));
    // Bullet gives the hit as a share of the ray: 0.25 on a ray of 40 is a distance of 10.
    hit.distance = callback.m_closestHitFraction * distance;
    hit.collider = callback.record->collider;
    hit.rigidbody = callback.record->body ? callback.record->body->rigidbody : nullptr;
    return true;
}

// Referenced by the contact pass in bullet_contacts.cpp.
ObjectRole BulletWorld::Role(const btCollisionObject& object) {
    return RoleOf(object);
}

ColliderRecord* BulletWorld::Record(const btCollisionObject& object) {
    return RecordOf(object);
}

}  // namespace engine::detail
