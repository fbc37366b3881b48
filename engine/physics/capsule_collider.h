#pragma once

#include <cstdint>

#include "engine/physics/collider.h"

namespace engine {

enum class CapsuleDirection : int32_t { X = 0, Y = 1, Z = 2 };

// A capsule around the centre along one local axis: `height` is its whole length, caps
// included; a height below twice the radius makes it a sphere. The radius follows the larger
// scale of the two other axes, the height the scale of its own axis.
class CapsuleCollider final : public Collider {
    FLOSS_OBJECT(CapsuleCollider, Collider, "Engine.CapsuleCollider")

public:
    CapsuleCollider() : Collider(ColliderKind::Capsule) {}

    float Radius() const { return radius_; }
    void SetRadius(float radius) { radius_ = radius; }
    float Height() const { return height_; }
    void SetHeight(float height) { height_ = height; }
    CapsuleDirection Direction() const { return direction_; }
    void SetDirection(CapsuleDirection direction) { direction_ = direction; }

    Bounds WorldBounds() const override;
    void VisitFields(FieldVisitor& v) override;

private:
    float radius_ = 0.5f;
    float height_ = 2.0f;
    CapsuleDirection direction_ = CapsuleDirection::Y;
};

}  // namespace engine
