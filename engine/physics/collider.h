#pragma once

#include <cstdint>
#include <glm/vec3.hpp>

#include "engine/core/bounds.h"
#include "engine/core/component.h"

namespace engine {

class Rigidbody;

namespace detail {
struct ColliderRecord;
class BulletWorld;
}  // namespace detail

enum class ColliderKind : int32_t { Box, Sphere, Capsule, Mesh };

// A shape on a scene object. It belongs to the nearest enabled Rigidbody on its object or above
// it and moves with that body; without one it is static. A trigger reports overlaps (enter, stay,
// exit) and pushes nothing; a solid collider collides and reports collision enter and exit.
// Contacts are delivered to the components of the collider's object and, when its body sits on
// an ancestor, to the components of the body's object as well.
//
// Sizes are in the object's local space and follow its world scale. Changes to the centre, size,
// trigger flag or layer take effect by the next physics step. Disabling the collider (or its
// object) ends its contacts at once: the exits are delivered before OnDisabled returns.
class Collider : public Component {
    FLOSS_OBJECT(Collider, Component, "Engine.Collider")

public:
    ~Collider() override;

    ColliderKind Kind() const { return kind_; }

    bool IsTrigger() const { return isTrigger_; }
    void SetTrigger(bool trigger) { isTrigger_ = trigger; }
    // Offset of the shape in the object's local space.
    const glm::vec3& Center() const { return center_; }
    void SetCenter(const glm::vec3& center) { center_ = center; }

    // The body this collider moves with: the nearest active, enabled Rigidbody on its object or
    // above it; nullptr for a static collider.
    Rigidbody* AttachedRigidbody() const;

    // Axis-aligned box around the shape at the object's current placement.
    virtual Bounds WorldBounds() const = 0;

    void VisitFields(FieldVisitor& v) override;
    void OnEnabled() final;
    void OnDisabled() final;

protected:
    explicit Collider(ColliderKind kind) : kind_(kind) {}

private:
    friend class detail::BulletWorld;
    friend class PhysicsWorld;

    ColliderKind kind_;
    bool isTrigger_ = false;
    glm::vec3 center_{0.0f};
    bool registered_ = false;
    detail::ColliderRecord* record_ = nullptr;
};

}  // namespace engine
