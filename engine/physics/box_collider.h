#pragma once

#include "engine/physics/collider.h"

namespace engine {

// A box around the centre, `size` long along the object's local axes.
class BoxCollider final : public Collider {
    FLOSS_OBJECT(BoxCollider, Collider, "Engine.BoxCollider")

public:
    BoxCollider() : Collider(ColliderKind::Box) {}

    const glm::vec3& Size() const { return size_; }
    void SetSize(const glm::vec3& size) { size_ = size; }

    Bounds WorldBounds() const override;
    void VisitFields(FieldVisitor& v) override;

private:
    glm::vec3 size_{1.0f};
};

}  // namespace engine
