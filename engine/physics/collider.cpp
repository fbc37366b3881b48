/*
 * Ties a collider's enabled state to its registration with the physics world, and finds its body
 * by walking up the parent chain afresh on each call.
 */
#include "engine/physics/collider.h"

#include "engine/core/fields.h"
#include "engine/core/scene_object.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"

namespace engine {

Collider::~Collider() {
    if (registered_) {
        PhysicsWorld::Forget(*this);
    }
}

Rigidbody* Collider::AttachedRigidbody() const {
    for (const Transform* t = &GetTransform(); t != nullptr; t = t->Parent()) {
        const SceneObject& o = t->Object();
        for (size_t i = 0; i < o.ComponentCount(); ++i) {
            auto* body = dynamic_cast<Rigidbody*>(o.ComponentAt(i));
            // An inactive or disabled body does not end the search: later components, then the
            // parents, are still tried, so a collider can belong to a body further up.
            if (body != nullptr && body->IsActiveAndEnabled()) {
                return body;
            }
        }
    }
    return nullptr;
}

void Collider::VisitFields(FieldVisitor& v) {
    Super::VisitFields(v);
    Field(v, "isTrigger", isTrigger_);
    Field(v, "center", center_);
}

void Collider::OnEnabled() {
    PhysicsWorld::Register(*this);
}

void Collider::OnDisabled() {
    PhysicsWorld::Unregister(*this);
}

}  // namespace engine
