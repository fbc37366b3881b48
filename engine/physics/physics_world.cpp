/*
 * Links the enabled bodies and colliders to the one current world and forwards the rest of the
 * interface to the Bullet-backed implementation. Components enter a process-wide registry when
 * enabled, and a current world, if there is one, is told at the same time; a world made later
 * reads the registry in its constructor. In each fixed step PhysicsStep simulates first, then
 * AfterPhysicsStep delivers the contacts found.
 */
#include "engine/physics/physics_world.h"

#include <algorithm>
#include <vector>

#include "engine/core/log.h"
#include "engine/physics/bullet_world.h"

namespace engine {

namespace {

// Enabled bodies and colliders in the order they were enabled, whether or not a world exists,
// so a world made later takes them all.
struct Registry {
    // Plain pointers that own nothing, so a component must leave the list before it is destroyed.
    // The registered_ flag on each component keeps duplicates out.
    std::vector<Collider*> colliders;
    std::vector<Rigidbody*> bodies;
};

Registry& Enabled() {
    static Registry registry;
    return registry;
}

template <class T>
void EraseFrom(std::vector<T*>& list, T* item) {
    // Keeps the order of the remaining items, which a later world relies on when it queues them as
    // enabled.
    list.erase(std::remove(list.begin(), list.end(), item), list.end());
}

}  // namespace

PhysicsWorld::PhysicsWorld() : impl_(std::make_unique<detail::BulletWorld>()) {
    // The second world still has an implementation of its own, so its calls work, but no component
    // is ever queued in it.
    if (current_ != nullptr) {
        Log::Error("A second physics world was made; bodies and colliders stay with the first");
        return;
    }
    current_ = this;
    for (Rigidbody* body : Enabled().bodies) {
        impl_->QueueBody(*body);
    }
    for (Collider* collider : Enabled().colliders) {
        impl_->QueueCollider(*collider);
    }
}

PhysicsWorld::~PhysicsWorld() {
    PlayerLoop::RemoveSystem(*this);
    // A world that never became current leaves the current one alone. The registry is not emptied,
    // so components still enabled join the next world.
    if (current_ == this) {
        impl_->ReleaseAll();
        current_ = nullptr;
    }
}

void PhysicsWorld::Register(Collider& collider) {
    if (collider.registered_) {
        return;
    }
    collider.registered_ = true;
    Enabled().colliders.push_back(&collider);
    if (current_ != nullptr) {
        current_->impl_->QueueCollider(collider);
    }
}

void PhysicsWorld::Unregister(Collider& collider) {
    if (!collider.registered_) {
        return;
    }
    collider.registered_ = false;
    EraseFrom(Enabled().colliders, &collider);
    if (current_ != nullptr) {
        // True lets the contacts end with their hooks, while Forget passes false because the
        // collider can no longer receive them.
        current_->impl_->RemoveCollider(collider, true);
    }
}

void PhysicsWorld::Forget(Collider& collider) {
    if (!collider.registered_) {
        return;
    }
    collider.registered_ = false;
    EraseFrom(Enabled().colliders, &collider);
    if (current_ != nullptr) {
        current_->impl_->RemoveCollider(collider, false);
    }
}

void PhysicsWorld::Register(Rigidbody& body) {
    if (body.registered_) {
        return;
    }
    body.registered_ = true;
    Enabled().bodies.push_back(&body);
    if (current_ != nullptr) {
        current_->impl_->QueueBody(body);
    }
}

void PhysicsWorld::Unregister(Rigidbody& body) {
    if (!body.registered_) {
        return;
    }
    body.registered_ = false;
    EraseFrom(Enabled().bodies, &body);
    if (current_ != nullptr) {
        current_->impl_->RemoveBody(body);
    }
}

glm::vec3 PhysicsWorld::Gravity() const {
    return impl_->Gravity();
}

void PhysicsWorld::SetGravity(const glm::vec3& gravity) {
    impl_->SetGravity(gravity);
}

bool PhysicsWorld::LayersCollide(int layerA, int layerB) const {
    return impl_->LayersCollide(layerA, layerB);
}

void PhysicsWorld::SetLayersCollide(int layerA, int layerB, bool collide) {
    impl_->SetLayersCollide(layerA, layerB, collide);
}

bool PhysicsWorld::Raycast(const glm::vec3& origin, const glm::vec3& direction, RaycastHit& hit,
                           float maxDistance, uint32_t layerMask, QueryTriggers triggers) {
    return impl_->Raycast(origin, direction, hit, maxDistance, layerMask, triggers);
}

void PhysicsWorld::SyncTransforms() {
    impl_->Sync();
}

int64_t PhysicsWorld::StepCount() const {
    return impl_->StepCount();
}

void PhysicsWorld::PhysicsStep(float fixedDeltaTime) {
    impl_->Step(fixedDeltaTime);
}

void PhysicsWorld::AfterPhysicsStep() {
    impl_->Deliver();
}

}  // namespace engine
