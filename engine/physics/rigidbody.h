#pragma once

#include <cstdint>
#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "engine/core/component.h"

namespace engine {

namespace detail {
struct BodyRecord;
class BulletWorld;
}  // namespace detail

// How a force given to a body is applied over the next step.
enum class ForceMode : int32_t {
    Force = 0,           // newtons, spread over the step; divided by the mass
    Acceleration = 1,    // metres per second squared, spread over the step; mass ignored
    Impulse = 2,         // newton seconds, at once; divided by the mass
    VelocityChange = 3,  // metres per second, at once; mass ignored
};

enum class CollisionDetectionMode : int32_t {
    Discrete = 0,
    Continuous = 1,
    ContinuousDynamic = 2,
    ContinuousSpeculative = 3,
};

// Axes a body may not move along or turn about. Combine with |.
enum class RigidbodyConstraints : uint32_t {
    None = 0,
    FreezePositionX = 1u << 0,
    FreezePositionY = 1u << 1,
    FreezePositionZ = 1u << 2,
    FreezeRotationX = 1u << 3,
    FreezeRotationY = 1u << 4,
    FreezeRotationZ = 1u << 5,
    FreezePosition = 7u << 0,
    FreezeRotation = 7u << 3,
    FreezeAll = 63u,
};

constexpr RigidbodyConstraints operator|(RigidbodyConstraints a, RigidbodyConstraints b) {
    return static_cast<RigidbodyConstraints>(static_cast<uint32_t>(a) | static_cast<uint32_t>(b));
}
constexpr RigidbodyConstraints operator&(RigidbodyConstraints a, RigidbodyConstraints b) {
    return static_cast<RigidbodyConstraints>(static_cast<uint32_t>(a) & static_cast<uint32_t>(b));
}
constexpr bool HasAny(RigidbodyConstraints set, RigidbodyConstraints flags) {
    return (static_cast<uint32_t>(set) & static_cast<uint32_t>(flags)) != 0;
}

// A 3D body simulated by the physics world: the colliders on its object and below it (down to
// the next body) move with it as one compound. Its object's world position and rotation are the
// body's; game code may write them (the body jumps there at the next step) or use MovePosition
// and MoveRotation.
//
// A dynamic body is moved by velocity, gravity, forces and contacts; the placement the step
// reached is written back to its object. A kinematic body is moved only by its transform and by
// MovePosition/MoveRotation (which carry it through the step, so it pushes dynamic bodies on
// the way); its velocity is stored but not applied until it becomes dynamic.
//
// Values written here take effect at the next physics step; velocities read back are those the
// last step ended with.
class Rigidbody final : public Component {
    FLOSS_OBJECT(Rigidbody, Component, "Engine.Rigidbody")

public:
    Rigidbody() = default;
    ~Rigidbody() override;

    const glm::vec3& Velocity() const { return velocity_; }
    void SetVelocity(const glm::vec3& velocity);
    // Radians per second about world axes.
    const glm::vec3& AngularVelocity() const { return angularVelocity_; }
    void SetAngularVelocity(const glm::vec3& angularVelocity);

    float Mass() const { return mass_; }
    void SetMass(float mass) { mass_ = mass; }
    // Fractions of the linear and angular velocity lost per second (0 to 1).
    float LinearDamping() const { return linearDamping_; }
    void SetLinearDamping(float damping) { linearDamping_ = damping; }
    float AngularDamping() const { return angularDamping_; }
    void SetAngularDamping(float damping) { angularDamping_ = damping; }
    bool IsKinematic() const { return isKinematic_; }
    void SetKinematic(bool kinematic) { isKinematic_ = kinematic; }
    bool UseGravity() const { return useGravity_; }
    void SetUseGravity(bool useGravity) { useGravity_ = useGravity; }
    RigidbodyConstraints Constraints() const { return constraints_; }
    void SetConstraints(RigidbodyConstraints constraints) { constraints_ = constraints; }
    CollisionDetectionMode CollisionDetection() const { return collisionDetection_; }
    void SetCollisionDetection(CollisionDetectionMode mode) { collisionDetection_ = mode; }

    // Queued for the next step, applied at the body's centre (its object's origin). Ignored by
    // kinematic bodies.
    void AddForce(const glm::vec3& force, ForceMode mode = ForceMode::Force);
    void AddTorque(const glm::vec3& torque, ForceMode mode = ForceMode::Force);
    // A push away from `position`: `force` at the centre of the blast, falling off linearly to
    // zero at `radius` (no fall-off when radius <= 0). `upwardsModifier` moves the blast centre
    // that far down, so bodies are lifted as well as pushed.
    void AddExplosionForce(float force, const glm::vec3& position, float radius,
                           float upwardsModifier = 0.0f, ForceMode mode = ForceMode::Force);

    // Kinematic bodies travel to the target during the next step; dynamic ones jump there at
    // its start. The object's transform follows after the step.
    void MovePosition(const glm::vec3& position);
    void MoveRotation(const glm::quat& rotation);

    // The body's placement: its object's world position and rotation.
    glm::vec3 Position() const;
    glm::quat Rotation() const;

    // A dynamic body at rest falls asleep and costs nothing until touched, pushed or written to.
    bool IsSleeping() const { return sleeping_; }
    void WakeUp() { wakeUp_ = true; }

    void VisitFields(FieldVisitor& v) override;
    void OnEnabled() override;
    void OnDisabled() override;

private:
    friend class detail::BulletWorld;
    friend class PhysicsWorld;

    // Stored fields.
    float mass_ = 1.0f;
    float linearDamping_ = 0.0f;
    float angularDamping_ = 0.05f;
    bool useGravity_ = true;
    bool isKinematic_ = false;
    RigidbodyConstraints constraints_ = RigidbodyConstraints::None;
    CollisionDetectionMode collisionDetection_ = CollisionDetectionMode::Discrete;

    // State shared with the world.
    glm::vec3 velocity_{0.0f};
    glm::vec3 angularVelocity_{0.0f};
    // Queued pushes: mass-dependent ones in newtons (over the step) and newton seconds,
    // mass-independent ones as velocity changes.
    glm::vec3 pendingForce_{0.0f};
    glm::vec3 pendingImpulse_{0.0f};
    glm::vec3 pendingVelocityChange_{0.0f};
    glm::vec3 pendingTorque_{0.0f};
    glm::vec3 pendingAngularImpulse_{0.0f};
    glm::vec3 pendingAngularVelocityChange_{0.0f};
    glm::vec3 movePosition_{0.0f};
    glm::quat moveRotation_{1.0f, 0.0f, 0.0f, 0.0f};
    bool velocityWritten_ = false;
    bool angularVelocityWritten_ = false;
    bool hasMovePosition_ = false;
    bool hasMoveRotation_ = false;
    bool wakeUp_ = false;
    bool pushed_ = false;  // a force, torque or their kin is queued
    bool sleeping_ = false;
    bool registered_ = false;
    detail::BodyRecord* record_ = nullptr;
};

}  // namespace engine
