/*
 * Computes a capsule's world box by treating it as a core segment, rotated with the object, that
 * is then grown by the radius on every side.
 */
#include "engine/physics/capsule_collider.h"

#include "engine/core/fields.h"
#include "engine/core/transform.h"
#include "engine/physics/shape_bounds.h"

namespace engine {

Bounds CapsuleCollider::WorldBounds() const {
    const Transform& t = GetTransform();
    const glm::vec3 scale = glm::abs(t.LossyScale());
    const int axis = static_cast<int>(direction_);
    const float radius = std::abs(radius_) * std::max(scale[(axis + 1) % 3], scale[(axis + 2) % 3]);
    // Half the core segment, without the caps: radius 0.5, height 2 and unit scale give 1 - 0.5 =
    // 0.5. Heights below the diameter clamp to 0, leaving a sphere.
    const float halfSegment = std::max(0.0f, std::abs(height_) * scale[axis] * 0.5f - radius);
    glm::vec3 unit(0.0f);
    unit[axis] = 1.0f;
    const glm::vec3 along = glm::abs(t.Rotation() * unit) * halfSegment;
    return Bounds{t.TransformPoint(Center()), along + glm::vec3(radius)};
}

void CapsuleCollider::VisitFields(FieldVisitor& v) {
    Super::VisitFields(v);
    Field(v, "radius", radius_);
    Field(v, "height", height_);
    Field(v, "direction", direction_);
}

}  // namespace engine
