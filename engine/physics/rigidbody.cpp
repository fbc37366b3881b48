/*
 * Collects what game code asks of a 3D body until the physics world takes it at the next step.
 * Setters and pushes only store values and raise flags here, and nothing moves at the time of the
 * call. Enabling and disabling join and leave the world's registry.
 */
#include "engine/physics/rigidbody.h"

#include <glm/geometric.hpp>

#include "engine/core/fields.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/physics/physics_world.h"

namespace engine {

Rigidbody::~Rigidbody() {
    // Covers a body destroyed while still enabled, whose pointer would otherwise stay in the
    // registry.
    if (registered_) {
        PhysicsWorld::Unregister(*this);
    }
}

void Rigidbody::SetVelocity(const glm::vec3& velocity) {
    // Replaces the velocity but leaves queued pushes in place.
    velocity_ = velocity;
    velocityWritten_ = true;
}

void Rigidbody::SetAngularVelocity(const glm::vec3& angularVelocity) {
    angularVelocity_ = angularVelocity;
    angularVelocityWritten_ = true;
}

void Rigidbody::AddForce(const glm::vec3& force, ForceMode mode) {
    pushed_ = true;
    switch (mode) {
        case ForceMode::Force:
            pendingForce_ += force;
            break;
        case ForceMode::Acceleration:
            // Turned into a velocity change at once, using the step length at the time of the
            // call: 10 with a step of 0.02 adds 0.2. Mass plays no part, so it can share the sum
            // with VelocityChange.
            pendingVelocityChange_ += force * Time::FixedDeltaTime();
            break;
        case ForceMode::Impulse:
            pendingImpulse_ += force;
            break;
        case ForceMode::VelocityChange:
            pendingVelocityChange_ += force;
            break;
    }
}

void Rigidbody::AddTorque(const glm::vec3& torque, ForceMode mode) {
    pushed_ = true;
    switch (mode) {
        case ForceMode::Force:
            pendingTorque_ += torque;
            break;
        case ForceMode::Acceleration:
            pendingAngularVelocityChange_ += torque * Time::FixedDeltaTime();
            break;
        case ForceMode::Impulse:
            pendingAngularImpulse_ += torque;
            break;
        case ForceMode::VelocityChange:
            pendingAngularVelocityChange_ += torque;
            break;
    }
}

void Rigidbody::AddExplosionForce(float force, const glm::vec3& position, float radius,
                                  float upwardsModifier, ForceMode mode) {
    // The lowered centre sets both direction and distance. A body 3 to the side with a modifier of
    // 4 is 5 away and is pushed along (0.6, 0.8, 0); with force 100 and radius 10 it gets 50.
    const glm::vec3 blast = position - glm::vec3(0.0f, upwardsModifier, 0.0f);
    const glm::vec3 away = Position() - blast;
    const float distance = glm::length(away);
    // Beyond the radius the fall-off would turn negative and pull the body in.
    if (radius > 0.0f && distance >= radius) {
        return;
    }
    const float falloff = radius > 0.0f ? 1.0f - distance / radius : 1.0f;
    // A body sitting exactly on the blast is thrown upwards.
    const glm::vec3 direction = distance > 1e-6f ? away / distance : glm::vec3(0.0f, 1.0f, 0.0f);
    AddForce(direction * (force * falloff), mode);
}

void Rigidbody::MovePosition(const glm::vec3& position) {
    // The last call before the step wins. The flag is needed because any position, zero included,
    // is a valid target.
    movePosition_ = position;
    hasMovePosition_ = true;
}

void Rigidbody::MoveRotation(const glm::quat& rotation) {
    moveRotation_ = glm::normalize(rotation);
    hasMoveRotation_ = true;
}

glm::vec3 Rigidbody::Position() const {
    return Owner().GetTransform().Position();
}

glm::quat Rigidbody::Rotation() const {
    return Owner().GetTransform().Rotation();
}

// Settings only: velocities, queued pushes and move targets are not visited.
void Rigidbody::VisitFields(FieldVisitor& v) {
    Super::VisitFields(v);
    Field(v, "mass", mass_);
    Field(v, "linearDamping", linearDamping_);
    Field(v, "angularDamping", angularDamping_);
    Field(v, "useGravity", useGravity_);
    Field(v, "isKinematic", isKinematic_);
    Field(v, "constraints", constraints_);
    Field(v, "collisionDetection", collisionDetection_);
}

void Rigidbody::OnEnabled() {
    PhysicsWorld::Register(*this);
}

void Rigidbody::OnDisabled() {
    PhysicsWorld::Unregister(*this);
}

}  // namespace engine
