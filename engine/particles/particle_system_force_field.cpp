/*
 * Computes the acceleration a field gives a particle and keeps one shared list of the enabled
 * fields. OnEnabled adds a field; OnDisabled or the destructor removes it, with registered_
 * recording whether it is listed. A pass over many particles can walk Active(), read
 * CurrentPlacement() once per field and hand that to AccelerationAt for each particle.
 */
#include "engine/particles/particle_system_force_field.h"

#include <algorithm>
#include <glm/geometric.hpp>
#include <vector>

#include "engine/core/fields.h"
#include "engine/core/scene_object.h"

namespace engine {

namespace {
// Allocated on first use and never freed, so a field destroyed during program exit can still erase
// itself from it.
std::vector<ParticleSystemForceField*>& Registry() {
    static auto* fields = new std::vector<ParticleSystemForceField*>();
    return *fields;
}
}  // namespace

ParticleSystemForceField::~ParticleSystemForceField() {
    if (registered_) {
        std::erase(Registry(), this);
    }
}

void ParticleSystemForceField::OnEnabled() {
    if (!registered_) {
        Registry().push_back(this);
        registered_ = true;
    }
}

void ParticleSystemForceField::OnDisabled() {
    if (registered_) {
        std::erase(Registry(), this);
        registered_ = false;
    }
}

// The span views the live list, so enabling or disabling a field while walking it invalidates the
// walk.
std::span<ParticleSystemForceField* const> ParticleSystemForceField::Active() {
    return Registry();
}

glm::vec3 ParticleSystemForceField::AccelerationAt(const glm::vec3& position,
                                                   const glm::vec3& velocity) const {
    return AccelerationAt(position, velocity, CurrentPlacement());
}

ParticleSystemForceField::Placement ParticleSystemForceField::CurrentPlacement() const {
    const Transform& t = GetTransform();
    return {t.Position(), t.Up()};
}

glm::vec3 ParticleSystemForceField::AccelerationAt(const glm::vec3& position,
                                                   const glm::vec3& velocity,
                                                   const Placement& at) const {
    const glm::vec3& centre = at.centre;
    const glm::vec3 offset = position - centre;
    const float distance = glm::length(offset);
    // Both limits are inclusive, and strength does not fade towards either.
    if (distance < startRange_ || distance > endRange_) {
        return glm::vec3(0.0f);
    }
    glm::vec3 a = direction_;
    // At the centre there is no outward direction; zero avoids dividing by zero and leaves out the
    // swirl.
    const glm::vec3 out = distance > 1e-6f ? offset / distance : glm::vec3(0.0f);
    // With endRange_ 4 and gravityFocus_ 0.5 the shell has radius 2: positive gravity pulls a
    // particle at distance 3 inwards and one at distance 1 outwards.
    if (gravity_ != 0.0f) {
        // Towards the centre, or towards the focus shell around it.
        const glm::vec3 target = centre + out * (gravityFocus_ * endRange_);
        const glm::vec3 to = target - position;
        const float len = glm::length(to);
        if (len > 1e-6f) {
            a += to / len * gravity_;
        }
    }
    if (rotationSpeed_ != 0.0f) {
        const glm::vec3& axis = at.up;
        // Since out has unit length, the swirl depends on the angle to the axis, not the distance,
        // and vanishes on the axis.
        const glm::vec3 around = glm::cross(axis, out);
        a += around * rotationSpeed_;
    }
    a -= velocity * drag_;
    return a;
}

void ParticleSystemForceField::VisitFields(FieldVisitor& v) {
    Super::VisitFields(v);
    Field(v, "startRange", startRange_);
    Field(v, "endRange", endRange_);
    Field(v, "gravity", gravity_);
    Field(v, "gravityFocus", gravityFocus_);
    Field(v, "direction", direction_);
    Field(v, "rotationSpeed", rotationSpeed_);
    Field(v, "drag", drag_);
}

}  // namespace engine
