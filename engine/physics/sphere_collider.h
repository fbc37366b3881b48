#pragma once

#include "engine/physics/collider.h"

namespace engine {

// A sphere around the centre. Under non-uniform scale it takes the largest scale axis.
class SphereCollider final : public Collider {
    FLOSS_OBJECT(SphereCollider, Collider, "Engine.SphereCollider")

public:
    SphereCollider() : Collider(ColliderKind::Sphere) {}

    float Radius() const { return radius_; }
    void SetRadius(float radius) { radius_ = radius; }

    Bounds WorldBounds() const override;
    void VisitFields(FieldVisitor& v) override;

private:
    float radius_ = 0.5f;
};

}  // namespace engine
