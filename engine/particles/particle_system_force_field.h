#pragma once

#include <glm/vec3.hpp>
#include <span>

#include "engine/core/component.h"

namespace engine {

// A sphere of influence on particles of systems whose external-forces module is on: particles
// between `startRange` and `endRange` from its centre are pulled by `gravity` (towards the
// centre, or with `gravityFocus` towards a shell that far out of the end range), pushed along
// `direction`, swirled about its own Y axis by `rotationSpeed` and slowed by `drag`.
class ParticleSystemForceField : public Component {
    FLOSS_OBJECT(ParticleSystemForceField, Component, "Engine.ParticleSystemForceField")

public:
    ParticleSystemForceField() = default;
    ~ParticleSystemForceField() override;

    float StartRange() const { return startRange_; }
    void SetStartRange(float r) { startRange_ = r; }
    float EndRange() const { return endRange_; }
    void SetEndRange(float r) { endRange_ = r; }
    // The pull's strength: positive attracts, negative repels.
    float Gravity() const { return gravity_; }
    void SetGravity(float g) { gravity_ = g; }
    float GravityFocus() const { return gravityFocus_; }
    void SetGravityFocus(float f) { gravityFocus_ = f; }
    const glm::vec3& Direction() const { return direction_; }
    void SetDirection(const glm::vec3& d) { direction_ = d; }
    float RotationSpeed() const { return rotationSpeed_; }
    void SetRotationSpeed(float s) { rotationSpeed_ = s; }
    float Drag() const { return drag_; }
    void SetDrag(float d) { drag_ = d; }

    // Acceleration on a particle at `position` moving at `velocity` (world space).
    glm::vec3 AccelerationAt(const glm::vec3& position, const glm::vec3& velocity) const;

    // Where the field stands, read once for a whole pass over many particles.
    struct Placement {
        glm::vec3 centre;
        glm::vec3 up;
    };
    Placement CurrentPlacement() const;
    // AccelerationAt with the placement given (the field's, as CurrentPlacement read it).
    glm::vec3 AccelerationAt(const glm::vec3& position, const glm::vec3& velocity,
                             const Placement& at) const;

    // Every enabled field on an active object, in enable order.
    static std::span<ParticleSystemForceField* const> Active();

    void VisitFields(FieldVisitor& v) override;
    void OnEnabled() override;
    void OnDisabled() override;

private:
    float startRange_ = 0.0f;
    float endRange_ = 1.0f;
    float gravity_ = 0.0f;
    float gravityFocus_ = 0.0f;
    glm::vec3 direction_{0.0f};
    float rotationSpeed_ = 0.0f;
    float drag_ = 0.0f;
    bool registered_ = false;
};

}  // namespace engine
