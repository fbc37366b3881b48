// Finding contacts after each step and delivering them.

#include <BulletCollision/NarrowPhaseCollision/btGjkEpa2.h>

#include <algorithm>

#include "engine/core/guard.h"
#include "engine/core/scene_object.h"
#include "engine/physics/bullet_convert.h"
#include "engine/physics/bullet_world.h"
#include "engine/physics/collision.h"

namespace engine::detail {

namespace {

// Collects whether any point of a pair test lies inside both shapes.
struct OverlapResult final : btManifoldResult {
    OverlapResult(const btCollisionObjectWrapper* a, const btCollisionObjectWrapper* b)
        : btManifoldResult(a, b) {
        m_closestPointDistanceThreshold = 0.0f;
    }
    void addContactPoint(const btVector3&, const btVector3&, btScalar depth) override {
        if (depth < 0.0f) {
            overlap = true;
        }
    }
    bool overlap = false;
};

void KeepPoint(Contact& contact, const Contact::Point& point) {
    if (contact.pointCount < static_cast<int>(contact.points.size())) {
        contact.points[static_cast<size_t>(contact.pointCount++)] = point;
        return;
    }
    // Full: keep the deepest points.
    auto shallowest = std::max_element(
        contact.points.begin(), contact.points.end(),
        [](const Contact::Point& a, const Contact::Point& b) { return a.distance < b.distance; });
    if (point.distance < shallowest->distance) {
        *shallowest = point;
    }
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Finding

void BulletWorld::FindContacts() {
    found_.clear();
    ++pass_;
    FindTriggerContacts();
    FindCollisionContacts();
    keys_.clear();
    for (size_t i = 0; i < found_.size(); ++i) {
        const Contact& c = found_[i];
        keys_.push_back({c.a, c.b, static_cast<uint32_t>(i), c.trigger});
    }
    std::sort(keys_.begin(), keys_.end());
    // One pair may have come from several manifolds (children of a compound): merge them into
    // the first; the others stay behind, out of the order.
    foundOrder_.clear();
    for (size_t k = 0; k < keys_.size(); ++k) {
        const OrderKey& key = keys_[k];
        if (k > 0 && !(keys_[k - 1] < key)) {
            Contact& into = found_[foundOrder_.back()];
            const Contact& from = found_[key.index];
            for (int p = 0; p < from.pointCount; ++p) {
                KeepPoint(into, from.points[static_cast<size_t>(p)]);
            }
            into.impulseOnA += from.impulseOnA;
            continue;
        }
        foundOrder_.push_back(key.index);
    }
}

namespace {

// Whether the record is all of its Bullet object's shape (its own object, or the single solid of
// a body): then the object's broadphase bounds are its bounds, and its placement the object's.
bool Whole(const ColliderRecord& r) {
    return r.object != nullptr || r.body->direct;
}

}  // namespace

btTransform BulletWorld::ShapeTransform(const ColliderRecord& r) const {
    if (r.object != nullptr) {
        return r.object->getWorldTransform();
    }
    if (r.body->direct) {
        return r.body->body->getWorldTransform();
    }
    return r.body->body->getWorldTransform() * r.localTransform;
}

void BulletWorld::ExactBounds(ColliderRecord& r) {
    if (r.aabbPass != pass_) {
        r.shape->getAabb(ShapeTransform(r), r.aabbMin, r.aabbMax);
        r.aabbPass = pass_;
    }
}

bool BulletWorld::Overlap(const ColliderRecord& x, const ColliderRecord& y) {
    const btCollisionShape* a = x.shape.get();
    const btCollisionShape* b = y.shape.get();
    const btTransform ta = ShapeTransform(x);
    const btTransform tb = ShapeTransform(y);
    if (a->isConvex() && b->isConvex()) {
        // Distance between the shapes' cores; each shape is its core grown by its margin
        // (a sphere is a point grown by its radius), so they overlap when the cores are closer
        // than the two margins together.
        const auto* ca = static_cast<const btConvexShape*>(a);
        const auto* cb = static_cast<const btConvexShape*>(b);
        btGjkEpaSolver2::sResults result;
        if (btGjkEpaSolver2::Distance(ca, ta, cb, tb, tb.getOrigin() - ta.getOrigin(), result)) {
            return result.distance < ca->getMargin() + cb->getMargin();
        }
        if (result.status == btGjkEpaSolver2::sResults::Penetrating) {
            return true;
        }
        // GJK gave up on shapes that barely touch: let the pair test decide.
    }
    // Stand-in objects: Bullet's pair test skips pairs of sleeping objects, and a sleeping body
    // inside a trigger is still inside.
    probeA_.setCollisionShape(const_cast<btCollisionShape*>(a));
    probeB_.setCollisionShape(const_cast<btCollisionShape*>(b));
    btCollisionObjectWrapper wa(nullptr, a, &probeA_, ta, -1, -1);
    btCollisionObjectWrapper wb(nullptr, b, &probeB_, tb, -1, -1);
    btCollisionAlgorithm* algorithm =
        dispatcher_.findAlgorithm(&wa, &wb, nullptr, BT_CLOSEST_POINT_ALGORITHMS);
    if (algorithm == nullptr) {
        return false;
    }
    OverlapResult result(&wa, &wb);
    algorithm->processCollision(&wa, &wb, world_.getDispatchInfo(), &result);
    algorithm->~btCollisionAlgorithm();
    dispatcher_.freeCollisionAlgorithm(algorithm);
    return result.overlap;
}

void BulletWorld::AddTriggerContact(ColliderRecord& x, ColliderRecord& y) {
    if ((!x.key.trigger && !y.key.trigger) || (x.body == nullptr && y.body == nullptr) ||
        (x.body != nullptr && x.body == y.body) || !LayersCollide(x.layer, y.layer) ||
        x.collider == nullptr || y.collider == nullptr) {
        return;
    }
    // The objects' bounds met already; a part of a compound body is checked on its own bounds.
    if (!Whole(x) || !Whole(y)) {
        ExactBounds(x);
        ExactBounds(y);
        if (!TestAabbAgainstAabb2(x.aabbMin, x.aabbMax, y.aabbMin, y.aabbMax)) {
            return;
        }
    }
    if (!Overlap(x, y)) {
        return;
    }
    ColliderRecord& a = x.serial < y.serial ? x : y;
    ColliderRecord& b = x.serial < y.serial ? y : x;
    Contact& c = found_.emplace_back();
    c.a = a.serial;
    c.b = b.serial;
    c.trigger = true;
    c.colliderA = Weak<Collider>(a.collider);
    c.colliderB = Weak<Collider>(b.collider);
    c.bodyA = a.body ? Weak<Rigidbody>(a.body->rigidbody) : Weak<Rigidbody>();
    c.bodyB = b.body ? Weak<Rigidbody>(b.body->rigidbody) : Weak<Rigidbody>();
}

void BulletWorld::FindTriggerContacts() {
    // Every pair of bounds that overlap at the placements the step ended with is in the cache
    // (the cache drops pairs lazily, so some no longer overlap).
    btBroadphasePairArray& pairs = world_.getPairCache()->getOverlappingPairArray();
    for (int i = 0; i < pairs.size(); ++i) {
        const btBroadphaseProxy* p0 = pairs[i].m_pProxy0;
        const btBroadphaseProxy* p1 = pairs[i].m_pProxy1;
        const auto& o0 = *static_cast<const btCollisionObject*>(p0->m_clientObject);
        const auto& o1 = *static_cast<const btCollisionObject*>(p1->m_clientObject);
        if (o0.hasContactResponse() && o1.hasContactResponse()) {
            continue;  // solid against solid: the step's own contacts
        }
        if (!TestAabbAgainstAabb2(p0->m_aabbMin, p0->m_aabbMax, p1->m_aabbMin, p1->m_aabbMax)) {
            continue;
        }
        auto each = [](const btCollisionObject& o, auto&& f) {
            if (ColliderRecord* r = Record(o)) {
                f(*r);
            } else if (Role(o) == ObjectRole::Body) {
                for (ColliderRecord* child :
                     static_cast<BodyRecord*>(o.getUserPointer())->children) {
                    f(*child);
                }
            }
        };
        each(o0, [&](ColliderRecord& x) {
            each(o1, [&](ColliderRecord& y) { AddTriggerContact(x, y); });
        });
    }
}

ColliderRecord* BulletWorld::SolidAt(const btCollisionObject& object, int partId, int index) const {
    if (ColliderRecord* r = Record(object)) {
        return r->key.trigger ? nullptr : r;
    }
    return ColliderAt(object, partId, index);
}

ColliderRecord* BulletWorld::ColliderAt(const btCollisionObject& object, int partId, int index) {
    if (ColliderRecord* r = Record(object)) {
        return r;
    }
    if (Role(object) != ObjectRole::Body) {
        return nullptr;
    }
    const auto& b = *static_cast<const BodyRecord*>(object.getUserPointer());
    if (b.children.empty()) {
        return nullptr;
    }
    if (b.direct) {
        return b.children[0];
    }
    if (partId == -1 && index >= 0 && index < static_cast<int>(b.children.size())) {
        return b.children[static_cast<size_t>(index)];
    }
    // A triangle of a non-convex mesh inside the body: Bullet names the triangle only.
    for (ColliderRecord* child : b.children) {
        if (!child->shape->isConvex()) {
            return child;
        }
    }
    return nullptr;
}

ColliderRecord* BulletWorld::WholeSolid(const btCollisionObject& object) {
    if (ColliderRecord* r = Record(object)) {
        return r->key.trigger ? nullptr : r;
    }
    if (Role(object) == ObjectRole::Body) {
        const auto& b = *static_cast<const BodyRecord*>(object.getUserPointer());
        return b.direct && !b.children.empty() ? b.children[0] : nullptr;
    }
    return nullptr;
}

bool BulletWorld::Meet(const ColliderRecord* x, const ColliderRecord* y) const {
    return x != nullptr && y != nullptr && x != y && x->collider != nullptr &&
           y->collider != nullptr && LayersCollide(x->layer, y->layer);
}

void BulletWorld::FindCollisionContacts() {
    const int count = dispatcher_.getNumManifolds();
    manifoldPoints_ = 0;
    for (int i = 0; i < count; ++i) {
        const btPersistentManifold* m = dispatcher_.getManifoldByIndexInternal(i);
        const int points = m->getNumContacts();
        if (points == 0) {
            continue;
        }
        manifoldPoints_ += points;
        const btCollisionObject& o0 = *m->getBody0();
        const btCollisionObject& o1 = *m->getBody1();
        if (!o0.hasContactResponse() || !o1.hasContactResponse()) {
            continue;
        }
        // Whole shapes on both sides: the same two colliders for every point.
        ColliderRecord* x0 = WholeSolid(o0);
        ColliderRecord* y0 = WholeSolid(o1);
        if (x0 != nullptr && y0 != nullptr && !Meet(x0, y0)) {
            continue;
        }
        Contact* current = nullptr;
        for (int j = 0; j < points; ++j) {
            const btManifoldPoint& p = m->getContactPoint(j);
            ColliderRecord* x = x0 != nullptr ? x0 : SolidAt(o0, p.m_partId0, p.m_index0);
            ColliderRecord* y = y0 != nullptr ? y0 : SolidAt(o1, p.m_partId1, p.m_index1);
            if ((x0 == nullptr || y0 == nullptr) && !Meet(x, y)) {
                continue;
            }
            const bool swapped = y->serial < x->serial;
            ColliderRecord& a = swapped ? *y : *x;
            ColliderRecord& b = swapped ? *x : *y;
            if (current == nullptr || current->a != a.serial || current->b != b.serial) {
                current = &found_.emplace_back();
                current->a = a.serial;
                current->b = b.serial;
                current->trigger = false;
                current->colliderA = Weak<Collider>(a.collider);
                current->colliderB = Weak<Collider>(b.collider);
                current->bodyA = a.body ? Weak<Rigidbody>(a.body->rigidbody) : Weak<Rigidbody>();
                current->bodyB = b.body ? Weak<Rigidbody>(b.body->rigidbody) : Weak<Rigidbody>();
                const btVector3 va = a.body ? a.body->velocityBeforeStep : btVector3(0, 0, 0);
                const btVector3 vb = b.body ? b.body->velocityBeforeStep : btVector3(0, 0, 0);
                current->velocityBMinusA = vb - va;
            }
            // Bullet's normal points from the manifold's second body towards its first.
            Contact::Point point;
            point.onA = swapped ? p.getPositionWorldOnB() : p.getPositionWorldOnA();
            point.onB = swapped ? p.getPositionWorldOnA() : p.getPositionWorldOnB();
            point.normalOnB = swapped ? -p.m_normalWorldOnB : p.m_normalWorldOnB;
            point.distance = p.getDistance();
            point.impulse = p.getAppliedImpulse();
            KeepPoint(*current, point);
            current->impulseOnA += point.normalOnB * point.impulse;
        }
    }
}

void BulletWorld::UpdateContacts() {
    // Exits delivered since the last step are done with; undelivered ones stay due.
    exits_.erase(
        std::remove_if(exits_.begin(), exits_.end(), [](const Contact& e) { return !e.pending; }),
        exits_.end());
    // The found contacts take over the state of the ones they continue, in place; then they
    // become the established ones.
    size_t i = 0;
    size_t j = 0;
    while (i < contactOrder_.size() || j < foundOrder_.size()) {
        if (i < contactOrder_.size() &&
            contacts_[contactOrder_[i]].state == Contact::State::Ended) {
            ++i;
            continue;
        }
        const Contact* old = i < contactOrder_.size() ? &contacts_[contactOrder_[i]] : nullptr;
        Contact* now = j < foundOrder_.size() ? &found_[foundOrder_[j]] : nullptr;
        if (old != nullptr && (now == nullptr || old->KeyLess(*now))) {
            if (old->seen != 0) {
                Contact& e = exits_.emplace_back(*old);
                e.pending = true;
                e.pointCount = 0;
                e.impulseOnA = btVector3(0, 0, 0);
                e.velocityBMinusA = btVector3(0, 0, 0);
            }
            ++i;
            continue;
        }
        const bool continuing = old != nullptr && old->SameKey(*now);
        Contact& n = *now;
        n.state = continuing ? old->state : Contact::State::Fresh;
        n.seen = continuing ? old->seen : 0;
        n.stay = n.trigger;
        n.pending = false;
        if (continuing) {
            ++i;
        }
        ++j;
    }
    std::swap(contacts_, found_);
    std::swap(contactOrder_, foundOrder_);
}

// ---------------------------------------------------------------------------------------------
// Delivering

void BulletWorld::Deliver() {
    // Indices, not iterators: hooks may end contacts (which only marks them) but never add any.
    // Contacts go in key order.
    for (size_t k = 0; k < contactOrder_.size(); ++k) {
        const uint32_t i = contactOrder_[k];
        if (contacts_[i].trigger && contacts_[i].state == Contact::State::Fresh) {
            contacts_[i].state = Contact::State::Announced;
            Dispatch(contacts_[i], Hook::TriggerEnter);
        }
    }
    for (size_t k = 0; k < contactOrder_.size(); ++k) {
        const uint32_t i = contactOrder_[k];
        if (contacts_[i].trigger && contacts_[i].state == Contact::State::Announced &&
            contacts_[i].stay) {
            contacts_[i].stay = false;
            Dispatch(contacts_[i], Hook::TriggerStay);
        }
    }
    for (size_t i = 0; i < exits_.size(); ++i) {
        if (exits_[i].trigger && exits_[i].pending) {
            exits_[i].pending = false;
            DispatchExit(exits_[i]);
        }
    }
    for (size_t k = 0; k < contactOrder_.size(); ++k) {
        const uint32_t i = contactOrder_[k];
        if (!contacts_[i].trigger && contacts_[i].state == Contact::State::Fresh) {
            contacts_[i].state = Contact::State::Announced;
            Dispatch(contacts_[i], Hook::CollisionEnter);
        }
    }
    for (size_t i = 0; i < exits_.size(); ++i) {
        if (!exits_[i].trigger && exits_[i].pending) {
            exits_[i].pending = false;
            DispatchExit(exits_[i]);
        }
    }
}

void BulletWorld::EndContactsOf(uint64_t serial, bool deliver) {
    const size_t depth = static_cast<size_t>(endDepth_);
    if (depth >= endedScratch_.size()) {
        endedScratch_.emplace_back();
    }
    endedScratch_[depth].clear();
    // Exits found by the last step and not yet delivered go first, then the ongoing contacts.
    for (Contact& e : exits_) {
        if (e.pending && (e.a == serial || e.b == serial)) {
            e.pending = false;
            if (deliver) {
                endedScratch_[depth].push_back(e);
            }
        }
    }
    for (size_t k = 0; k < contactOrder_.size(); ++k) {
        Contact& c = contacts_[contactOrder_[k]];
        if (c.state != Contact::State::Ended && (c.a == serial || c.b == serial)) {
            c.state = Contact::State::Ended;
            if (!c.trigger) {
                // What rested on the collider must not sleep on in the air.
                for (const Weak<Rigidbody>* side : {&c.bodyA, &c.bodyB}) {
                    if (Rigidbody* rb = side->Get(); rb != nullptr && rb->record_ != nullptr) {
                        rb->record_->body->activate(true);
                    }
                }
            }
            // Only the sides that were told it began are told it ended; a contact whose enter
            // is being delivered right now ends for the sides reached so far.
            if (deliver && c.seen != 0) {
                Contact& e = endedScratch_[depth].emplace_back(c);
                e.pointCount = 0;
                e.impulseOnA = btVector3(0, 0, 0);
                e.velocityBMinusA = btVector3(0, 0, 0);
            }
        }
    }
    ++endDepth_;
    // A hook may end more contacts (into the list one level deeper), so copy each before use.
    for (size_t i = 0; i < endedScratch_[depth].size(); ++i) {
        const Contact ended = endedScratch_[depth][i];
        DispatchExit(ended);
    }
    --endDepth_;
}

void BulletWorld::Dispatch(Contact& contact, Hook hook) {
    const bool enter = hook == Hook::TriggerEnter || hook == Hook::CollisionEnter;
    if (enter) {
        contact.seen |= 1;
    }
    DispatchSide(contact, hook, true);
    if (contact.state == Contact::State::Ended) {
        return;
    }
    if (enter) {
        contact.seen |= 2;
    }
    DispatchSide(contact, hook, false);
}

void BulletWorld::DispatchExit(const Contact& contact) {
    const Hook hook = contact.trigger ? Hook::TriggerExit : Hook::CollisionExit;
    if ((contact.seen & 1) != 0) {
        DispatchSide(contact, hook, true);
    }
    if ((contact.seen & 2) != 0) {
        DispatchSide(contact, hook, false);
    }
}

namespace {

// One side of a contact as looked up for delivery: its collider, the other side's, and the
// objects whose components hear of it. Valid until an object is destroyed.
struct Receivers {
    const Weak<Collider>* other = nullptr;
    Collider* otherCollider = nullptr;
    Weak<SceneObject> targets[2];
    SceneObject* objects[2] = {nullptr, nullptr};
    size_t count = 0;
    uint64_t destroyed = 0;

    // False when either collider is gone.
    bool Find(const Weak<Collider>& self, const Weak<Collider>& otherSide,
              const Weak<Rigidbody>& selfBody) {
        destroyed = Object::DestroyedCount();
        Collider* selfCollider = self.Get();
        other = &otherSide;
        otherCollider = otherSide.Get();
        if (selfCollider == nullptr || otherCollider == nullptr) {
            return false;
        }
        objects[0] = &selfCollider->Owner();
        targets[0] = Weak<SceneObject>(objects[0]);
        count = 1;
        // The collider's object, and its body's when that sits on another object.
        Rigidbody* body = selfBody.Id().IsNull() ? nullptr : selfBody.Get();
        if (body != nullptr && &body->Owner() != objects[0]) {
            objects[1] = &body->Owner();
            targets[1] = Weak<SceneObject>(objects[1]);
            count = 2;
        }
        return true;
    }

    // Calls `f(component, other)` for every active, enabled component of the objects whose class
    // has one of the `hooks`.
    template <class F>
    void Each(uint32_t hooks, F&& f) {
        for (size_t t = 0; t < count; ++t) {
            for (size_t i = 0;; ++i) {
                // Hooks may destroy anything: look everything up again after a destruction.
                if (Object::DestroyedCount() != destroyed) {
                    destroyed = Object::DestroyedCount();
                    for (size_t k = 0; k < count; ++k) {
                        objects[k] = targets[k].Get();
                    }
                    otherCollider = other->Get();
                }
                SceneObject* o = objects[t];
                if (o == nullptr || otherCollider == nullptr || i >= o->ComponentCount()) {
                    break;
                }
                Component* c = o->ComponentAt(i);
                if (c != nullptr && c->HasHooks(hooks) && c->IsActiveAndEnabled()) {
                    f(*c, *otherCollider);
                }
            }
        }
    }
};

}  // namespace

void BulletWorld::DispatchSide(const Contact& contact, Hook hook, bool sideA) {
    const Weak<Collider>& self = sideA ? contact.colliderA : contact.colliderB;
    const Weak<Collider>& other = sideA ? contact.colliderB : contact.colliderA;
    const Weak<Rigidbody>& selfBody = sideA ? contact.bodyA : contact.bodyB;
    const Weak<Rigidbody>& otherBody = sideA ? contact.bodyB : contact.bodyA;
    Receivers receivers;
    if (!receivers.Find(self, other, selfBody)) {
        return;
    }
    switch (hook) {
        case Hook::TriggerEnter:
            receivers.Each(kHookTrigger, [](Component& c, Collider& o) {
                Guard(c, "OnTriggerEntered", [&] { c.OnTriggerEntered(o); });
            });
            return;
        case Hook::TriggerStay:
            receivers.Each(kHookTrigger, [](Component& c, Collider& o) {
                Guard(c, "OnTriggerStaying", [&] { c.OnTriggerStaying(o); });
            });
            return;
        case Hook::TriggerExit:
            receivers.Each(kHookTrigger, [](Component& c, Collider& o) {
                Guard(c, "OnTriggerExited", [&] { c.OnTriggerExited(o); });
            });
            return;
        case Hook::CollisionEnter:
        case Hook::CollisionExit:
            break;
    }

    Collision collision;
    const float sign = sideA ? 1.0f : -1.0f;
    collision.relativeVelocity = ToGlm(contact.velocityBMinusA) * sign;
    collision.impulse = ToGlm(contact.impulseOnA) * sign;
    collision.contactCount = static_cast<size_t>(contact.pointCount);
    for (size_t k = 0; k < collision.contactCount; ++k) {
        const Contact::Point& p = contact.points[k];
        collision.points[k].point = ToGlm(sideA ? p.onB : p.onA);
        collision.points[k].normal = ToGlm(p.normalOnB) * sign;
        collision.points[k].separation = p.distance;
    }
    const bool enter = hook == Hook::CollisionEnter;
    receivers.Each(kHookCollision, [&](Component& c, Collider& o) {
        collision.collider = &o;
        collision.rigidbody = otherBody.Get();
        collision.thisCollider = self.Get();
        if (enter) {
            Guard(c, "OnCollisionEntered", [&] { c.OnCollisionEntered(collision); });
        } else {
            Guard(c, "OnCollisionExited", [&] { c.OnCollisionExited(collision); });
        }
    });
}

}  // namespace engine::detail
