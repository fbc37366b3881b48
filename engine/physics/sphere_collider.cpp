/*
 * Computes a sphere's world box and visits its radius.
 */
#include "engine/physics/sphere_collider.h"

#include "engine/core/fields.h"
#include "engine/core/transform.h"
#include "engine/physics/shape_bounds.h"

namespace engine {

Bounds SphereCollider::WorldBounds() const {
    const Transform& t = GetTransform();
    // Absolute values keep mirrored scales and negative radii positive: radius 0.5 under scale (1,
    // -3, 2) gives 1.5.
    const float r = std::abs(radius_) * detail::MaxComponent(glm::abs(t.LossyScale()));
    return Bounds{t.TransformPoint(Center()), glm::vec3(r)};
}

void SphereCollider::VisitFields(FieldVisitor& v) {
    Super::VisitFields(v);
    Field(v, "radius", radius_);
}

}  // namespace engine
