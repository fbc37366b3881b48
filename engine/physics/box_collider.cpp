/*
 * Derives a box collider's world-space bounds from its transform and exposes its size as a field.
 */
#include "engine/physics/box_collider.h"

#include "engine/core/fields.h"
#include "engine/core/transform.h"
#include "engine/physics/shape_bounds.h"

namespace engine {

Bounds BoxCollider::WorldBounds() const {
    const Transform& t = GetTransform();
    // abs keeps the half size non-negative under a mirroring scale.
    const glm::vec3 half = glm::abs(t.LossyScale() * size_) * 0.5f;
    return detail::RotatedBoxBounds(t.TransformPoint(Center()), t.Rotation(), half);
}

void BoxCollider::VisitFields(FieldVisitor& v) {
    Super::VisitFields(v);
    Field(v, "size", size_);
}

}  // namespace engine
