#pragma once

// The Bullet backend of the physics world. Only this module's source files include it; no header
// outside engine/physics sees Bullet.

#include <btBulletCollisionCommon.h>
#include <btBulletDynamicsCommon.h>

#include <array>
#include <cstdint>
#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/core/object.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"

namespace engine {
class MeshCollider;
class SceneObject;
class Transform;
}  // namespace engine

namespace engine::detail {

struct BodyRecord;

// Position, rotation and (lossy) scale, composed the way Transform composes them.
struct Placement {
    glm::vec3 position{0.0f};
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 scale{1.0f};
};

// A frame in a body's frame (no scale: scale is baked into the shapes).
struct LocalFrame {
    glm::vec3 position{0.0f};
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    bool operator==(const LocalFrame&) const = default;
    bool IsIdentity() const { return *this == LocalFrame{}; }
};

// What a collider's Bullet shape was built from; compared each step to notice edits.
struct ShapeKey {
    ColliderKind kind = ColliderKind::Box;
    bool trigger = false;
    glm::vec3 scale{0.0f};
    glm::vec3 size{0.0f};
    float radius = 0.0f;
    float height = 0.0f;
    int32_t direction = 0;
    uint32_t meshVersion = 0;
    bool convex = false;
    bool operator==(const ShapeKey&) const = default;
};

enum class BuiltShape { None, Box, Sphere, Capsule, Hull, TriangleMesh };

// Vertex and index storage a Bullet triangle mesh points into.
struct MeshData {
    std::vector<btScalar> vertices;
    std::vector<int> indices;
    std::unique_ptr<btTriangleIndexVertexArray> interface;
};

// What a Bullet collision object stands for (its user index); its user pointer is the record.
enum class ObjectRole : int { None = 0, StaticCollider = 1, Body = 2, BodyTrigger = 3 };

struct ColliderRecord {
    Collider* collider = nullptr;
    uint64_t serial = 0;
    ShapeKey key{};
    glm::vec3 center{0.0f};                   // the collider's centre when last placed
    std::unique_ptr<btCollisionShape> shape;  // null: nothing to collide with (no mesh)
    std::unique_ptr<MeshData> mesh;           // for triangle meshes
    BuiltShape built = BuiltShape::None;

    BodyRecord* body = nullptr;
    bool linked = false;                        // part of the Bullet world
    std::unique_ptr<btCollisionObject> object;  // static colliders and triggers on bodies
    LocalFrame local;                           // in the body's frame, centre included
    btTransform localTransform = btTransform::getIdentity();
    int childIndex = -1;                             // in the body's shape
    btTransform world = btTransform::getIdentity();  // of the shape, for static colliders
    bool placed = false;
    uint64_t chain = 0;  // signature of the parent chain
    uint64_t bodiesEpoch = 0;
    // The last walk of the parent chain, reused while no transform on it changed (most colliders
    // are static and never move) or only its body's write-backs moved the body. In the second
    // case `world` keeps an old position and rotation: a collider on a body uses only the part
    // below the body and the scale.
    struct Walked {
        Placement world;
        Placement relative;
        bool reachedStop = false;
        uint64_t signature = 0;
        const Transform* stop = nullptr;
        uint64_t at = 0;  // the transforms' change clock when it was walked; 0: never
    } walked;
    int layer = 0;

    // Exact bounds for the trigger pass, computed once per pass.
    btVector3 aabbMin{0, 0, 0};
    btVector3 aabbMax{0, 0, 0};
    uint64_t aabbPass = 0;
};

struct BodySettings {
    float mass = 0.0f;
    float linearDamping = 0.0f;
    float angularDamping = 0.0f;
    bool kinematic = false;
    bool gravity = false;
    RigidbodyConstraints constraints = RigidbodyConstraints::None;
    CollisionDetectionMode mode = CollisionDetectionMode::Discrete;
    bool operator==(const BodySettings&) const = default;
};

struct BodyRecord {
    Rigidbody* rigidbody = nullptr;
    uint64_t serial = 0;
    std::unique_ptr<btRigidBody> body;
    std::unique_ptr<btCompoundShape> compound;
    std::vector<ColliderRecord*> solids;    // by serial
    std::vector<ColliderRecord*> children;  // compound children in child order
    std::vector<ColliderRecord*> triggers;  // triggers riding on this body
    BodySettings applied{};
    bool settingsApplied = false;
    bool inWorld = false;
    bool needsReadd = false;     // out of and back into the world (kinematic switch, new shape)
    bool shapeDirty = true;      // solids changed: rebuild the shape
    bool childrenMoved = false;  // a compound child moved or resized in place
    bool massDirty = true;
    bool direct = false;  // the shape is the single solid's own
    bool placed = false;
    bool moving = false;  // moved by MovePosition/MoveRotation this step
    bool triggersMoved = false;
    Placement placement;    // of the body's object at the last sync or write-back
    uint64_t placedAt = 0;  // the transforms' change clock when `placement` was composed
    // The change stamps of the body's transform before and after the last write-back: a
    // collider riding on the body knows from them that nothing but the step moved it.
    uint64_t writtenFrom = 0;
    uint64_t writtenStamp = 0;
    uint32_t layerBits = 0;
    uint32_t collidesWith = 0;
    btVector3 velocityBeforeStep{0, 0, 0};
};

// A pair of colliders touching, keyed by their serials (a < b). Triggers and solid contacts of
// the same two colliders are different contacts.
struct Contact {
    enum class State : uint8_t { Fresh, Announced, Ended };
    struct Point {
        btVector3 onA, onB, normalOnB;  // normalOnB points from B towards A
        btScalar distance;
        btScalar impulse;
    };

    uint64_t a = 0;
    uint64_t b = 0;
    bool trigger = false;
    State state = State::Fresh;
    bool stay = false;     // a stay is due this step
    bool pending = false;  // an exit not yet delivered
    uint8_t seen = 0;      // sides that were told it began (bit 0: A, bit 1: B)
    Weak<Collider> colliderA, colliderB;
    Weak<Rigidbody> bodyA, bodyB;
    std::array<Point, 4> points{};
    int pointCount = 0;
    btVector3 velocityBMinusA{0, 0, 0};
    btVector3 impulseOnA{0, 0, 0};

    bool SameKey(const Contact& o) const { return a == o.a && b == o.b && trigger == o.trigger; }
    bool KeyLess(const Contact& o) const {
        if (a != o.a)
            return a < o.a;
        if (b != o.b)
            return b < o.b;
        return trigger < o.trigger;
    }
};

class BulletWorld;

// Bullet's solver, with room kept ahead of need. Bullet sizes several of its work lists to
// exactly one step's count, so every step with more bodies or contact points than any step
// before it would allocate; Reserve grows them once, with headroom, outside the step.
class StepSolver final : public btSequentialImpulseConstraintSolver {
public:
    // Room for this many bodies and contact points in one step.
    void Reserve(int bodies, int points);
};

// Broadphase filter: bodies against what they may meet, same-body pairs out, layers.
struct PairFilter final : btOverlapFilterCallback {
    BulletWorld* world = nullptr;
    bool needBroadphaseCollision(btBroadphaseProxy* proxy0,
                                 btBroadphaseProxy* proxy1) const override;
};

class BulletWorld {
public:
    BulletWorld();
    ~BulletWorld();
    BulletWorld(const BulletWorld&) = delete;
    BulletWorld& operator=(const BulletWorld&) = delete;

    // Components joining and leaving.
    void QueueCollider(Collider& collider);
    void QueueBody(Rigidbody& body);
    void RemoveCollider(Collider& collider, bool deliverExits);
    void RemoveBody(Rigidbody& body);
    // Unlinks every component (the world is going away).
    void ReleaseAll();

    void Sync();
    void Step(float dt);
    void Deliver();
    bool Raycast(const glm::vec3& origin, const glm::vec3& direction, RaycastHit& hit,
                 float maxDistance, uint32_t layerMask, QueryTriggers triggers);

    glm::vec3 Gravity() const { return gravity_; }
    void SetGravity(const glm::vec3& gravity);
    bool LayersCollide(int a, int b) const;
    void SetLayersCollide(int a, int b, bool collide);
    int64_t StepCount() const { return stepCount_; }

    // Layer bits of a Bullet object and the layers it meets.
    void ObjectLayers(const btCollisionObject& object, uint32_t& bits, uint32_t& with) const;
    static BodyRecord* OwnerBody(const btCollisionObject& object);
    static ObjectRole Role(const btCollisionObject& object);
    static ColliderRecord* Record(const btCollisionObject& object);
    // The collider a contact or ray hit names on a Bullet object: the object's own record, or
    // for a body the child that the shape part and index (or the body's non-convex mesh) name.
    static ColliderRecord* ColliderAt(const btCollisionObject& object, int partId, int index);

private:
    enum Group : int {
        kStaticSolid = 1,
        kStaticTrigger = 2,
        kKinematic = 4,
        kDynamic = 8,
        kBodyTrigger = 16,
    };
    enum class Hook { TriggerEnter, TriggerStay, TriggerExit, CollisionEnter, CollisionExit };

    // Records.
    void CreateColliderRecord(Collider& collider);
    void CreateBodyRecord(Rigidbody& body);
    BodyRecord* FindBody(const Transform& from) const;
    void MapBody(const SceneObject& object, BodyRecord& body);
    void SyncBody(BodyRecord& body);
    void SyncCollider(ColliderRecord& record);
    void Link(ColliderRecord& record);
    void Unlink(ColliderRecord& record);
    // Builds or resizes the shape; returns true when it was replaced (not resized in place).
    bool BuildShape(ColliderRecord& record, const Collider& collider, const ShapeKey& key);
    bool BuildMesh(ColliderRecord& record, const MeshCollider& collider, const ShapeKey& key);
    static ShapeKey KeyOf(const Collider& collider, const glm::vec3& scale);
    void Retire(ColliderRecord& record);
    void FinishBody(BodyRecord& body);
    void RebuildBodyShape(BodyRecord& body);
    void ApplySettings(BodyRecord& body, const BodySettings& settings);
    void ApplyMass(BodyRecord& body);
    bool UpdateLayerBits(BodyRecord& body);
    void PlaceBodyTriggers(BodyRecord& body);
    void ApplyInputs(BodyRecord& body, float dt);
    void WriteBack(BodyRecord& body);

    // Contacts.
    void FindContacts();
    void FindTriggerContacts();
    void FindCollisionContacts();
    void UpdateContacts();
    // Grows the per-step lists (and the solver's) ahead of the next step's need.
    void KeepRoom();
    void AddTriggerContact(ColliderRecord& x, ColliderRecord& y);
    btTransform ShapeTransform(const ColliderRecord& record) const;
    void ExactBounds(ColliderRecord& record);
    bool Overlap(const ColliderRecord& x, const ColliderRecord& y);
    ColliderRecord* SolidAt(const btCollisionObject& object, int partId, int index) const;
    // The solid collider that is all of the object's shape; null for parts of a compound body,
    // triggers and objects without one.
    static ColliderRecord* WholeSolid(const btCollisionObject& object);
    // Whether a solid contact between the two is one to report.
    bool Meet(const ColliderRecord* x, const ColliderRecord* y) const;
    void EndContactsOf(uint64_t serial, bool deliver);
    // Enter and stay of an established contact; stops when a hook ends it.
    void Dispatch(Contact& contact, Hook hook);
    // An exit, to the sides that saw the contact begin.
    void DispatchExit(const Contact& contact);
    void DispatchSide(const Contact& contact, Hook hook, bool sideA);

    btDefaultCollisionConfiguration configuration_;
    btCollisionDispatcher dispatcher_;
    btDbvtBroadphase broadphase_;
    StepSolver solver_;
    btDiscreteDynamicsWorld world_;
    PairFilter filter_;
    btEmptyShape emptyShape_;
    // Stand-ins handed to Bullet's pair tests, so sleeping or filtered objects do not skip them.
    btCollisionObject probeA_, probeB_;

    std::vector<std::unique_ptr<ColliderRecord>> colliders_;       // by serial
    std::vector<std::unique_ptr<ColliderRecord>> spareColliders_;  // removed, for the next ones
    static constexpr size_t kReservedColliders = 4;
    std::vector<std::unique_ptr<BodyRecord>> bodies_;       // by serial
    std::vector<std::unique_ptr<BodyRecord>> spareBodies_;  // removed, lists kept, for the next
    using BodyMap = std::unordered_map<const SceneObject*, BodyRecord*>;
    BodyMap bodyByObject_;
    std::vector<BodyMap::node_type> spareBodyNodes_;  // entries of removed bodies, for the next
    std::vector<Weak<Collider>> pendingColliders_;
    std::vector<Weak<Rigidbody>> pendingBodies_;
    std::vector<std::unique_ptr<btCollisionShape>> retiredShapes_;
    std::vector<std::unique_ptr<MeshData>> retiredMeshes_;
    uint64_t nextSerial_ = 1;
    uint64_t bodiesEpoch_ = 1;
    uint64_t pass_ = 0;
    int64_t stepCount_ = 0;
    glm::vec3 gravity_{0.0f, -9.81f, 0.0f};
    std::array<uint32_t, PhysicsWorld::kLayerCount> layerMatrix_{};

    // Contacts stay where they were found; they are ordered through lists of their positions,
    // so a step sorts small keys instead of moving the records.
    struct OrderKey {
        uint64_t a, b;
        uint32_t index;
        bool trigger;
        bool operator<(const OrderKey& o) const {
            if (a != o.a)
                return a < o.a;
            if (b != o.b)
                return b < o.b;
            return trigger < o.trigger;
        }
    };
    std::vector<Contact> found_;          // this step's contacts, as found
    std::vector<uint32_t> foundOrder_;    // positions in found_ by key, one per key
    std::vector<Contact> contacts_;       // established contacts (last step's found_)
    std::vector<uint32_t> contactOrder_;  // positions in contacts_ by key
    std::vector<OrderKey> keys_;
    std::vector<Contact> exits_;  // ended this step, by key
    int manifoldPoints_ = 0;      // contact points of the last step's manifolds
    // Exits to deliver when a collider goes away, one list per nesting depth of hooks.
    std::vector<std::vector<Contact>> endedScratch_;
    int endDepth_ = 0;
};

}  // namespace engine::detail
