#pragma once

#include <cstdint>
#include <glm/vec2.hpp>

#include "engine/core/component.h"

namespace engine {

enum class RigidbodyType2D : int32_t {
    Dynamic = 0,
    Kinematic = 1,
    Static = 2,
};

// A 2D body's state. The game only reads and writes these values through its entities; no 2D
// simulation runs, so the values stay as written.
class Rigidbody2D final : public Component {
    FLOSS_OBJECT(Rigidbody2D, Component, "Engine.Rigidbody2D")

public:
    const glm::vec2& Velocity() const { return velocity_; }
    void SetVelocity(const glm::vec2& velocity) { velocity_ = velocity; }
    // Degrees per second about the z axis.
    float AngularVelocity() const { return angularVelocity_; }
    void SetAngularVelocity(float angularVelocity) { angularVelocity_ = angularVelocity; }

    RigidbodyType2D BodyType() const { return bodyType_; }
    void SetBodyType(RigidbodyType2D type) { bodyType_ = type; }
    float GravityScale() const { return gravityScale_; }
    void SetGravityScale(float scale) { gravityScale_ = scale; }
    bool Simulated() const { return simulated_; }
    void SetSimulated(bool simulated) { simulated_ = simulated; }
    float Mass() const { return mass_; }
    void SetMass(float mass) { mass_ = mass; }

    void VisitFields(FieldVisitor& v) override;

private:
    glm::vec2 velocity_{0.0f};
    float angularVelocity_ = 0.0f;
    RigidbodyType2D bodyType_ = RigidbodyType2D::Dynamic;
    float gravityScale_ = 1.0f;
    bool simulated_ = true;
    float mass_ = 1.0f;
};

}  // namespace engine
