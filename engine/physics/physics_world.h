#pragma once

#include <cstdint>
#include <glm/vec3.hpp>
#include <memory>

#include "engine/app/player_loop.h"

namespace engine {

class Collider;
class Rigidbody;

namespace detail {
class BulletWorld;
}

struct RaycastHit {
    glm::vec3 point{0.0f};
    glm::vec3 normal{0.0f};
    float distance = 0.0f;
    Collider* collider = nullptr;
    Rigidbody* rigidbody = nullptr;  // the collider's body, if any
};

enum class QueryTriggers : int32_t { Ignore = 0, Collide = 1 };

inline constexpr uint32_t kAllLayers = 0xffffffffu;

// The 3D physics of the live scene, as a system of the player loop (PlayerLoop::AddSystem). Each
// fixed step it takes the scene's bodies and colliders as they are (placements, sizes, layers,
// velocities, forces), advances them, writes the placements of dynamic bodies back and finds
// the contacts; AfterPhysicsStep then delivers them on the main thread, in this order: trigger
// enters, trigger stays (every step while two shapes overlap, the first included), trigger
// exits, collision enters, collision exits; within each kind ordered by the colliders' order of
// enabling. The same inputs give the same contacts on every run.
//
// Trigger contacts are exact for the placements a step ends with: a shape is inside a trigger
// from the step after which they overlap (touching is not overlapping) to the step after which
// they no longer do, for static, kinematic and dynamic bodies alike. Triggers see bodies and
// each other's bodies; two static colliders never meet. Collisions are reported for the steps
// whose contact solving touched the pair; at least one side is a dynamic body.
//
// Layers are the scene objects' layers (0 to 31); two colliders meet only when their layers
// collide in the matrix (all pairs collide at first).
//
// One world exists at a time; bodies and colliders enabled before it was made join it.
class PhysicsWorld final : public LoopSystem {
public:
    static constexpr int kLayerCount = 32;
    // Rays longer than this are cut here: float precision along a ray fades with its length.
    static constexpr float kMaxRayDistance = 10000.0f;

    PhysicsWorld();
    ~PhysicsWorld() override;
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    // The world components join; nullptr when there is none.
    static PhysicsWorld* Current() { return current_; }

    glm::vec3 Gravity() const;
    void SetGravity(const glm::vec3& gravity);

    bool LayersCollide(int layerA, int layerB) const;
    void SetLayersCollide(int layerA, int layerB, bool collide);

    // The first collider the ray meets, with its layer in `layerMask`; triggers only with
    // QueryTriggers::Collide. The scene is taken as it is now (moved objects, new colliders).
    bool Raycast(const glm::vec3& origin, const glm::vec3& direction, RaycastHit& hit,
                 float maxDistance = kMaxRayDistance, uint32_t layerMask = kAllLayers,
                 QueryTriggers triggers = QueryTriggers::Ignore);

    // Brings the simulation up to the scene's current placements and sizes without stepping.
    void SyncTransforms();

    // Fixed steps taken so far.
    int64_t StepCount() const;

    void PhysicsStep(float fixedDeltaTime) override;
    void AfterPhysicsStep() override;

private:
    friend class Collider;
    friend class Rigidbody;

    // Enabled components, kept whether or not a world exists.
    static void Register(Collider& collider);
    static void Unregister(Collider& collider);
    // A collider going away without its disable hook (destroyed outside the scene's order):
    // its contacts end without hooks, since it can no longer be handed to them.
    static void Forget(Collider& collider);
    static void Register(Rigidbody& body);
    static void Unregister(Rigidbody& body);

    static inline PhysicsWorld* current_ = nullptr;
    std::unique_ptr<detail::BulletWorld> impl_;
};

}  // namespace engine
