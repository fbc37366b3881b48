#pragma once

#include <array>
#include <cstddef>
#include <glm/vec3.hpp>
#include <span>

namespace engine {

class Collider;
class Rigidbody;

// One point where two solid colliders touch, seen from the receiving side.
struct ContactPoint {
    glm::vec3 point{0.0f};    // on the other collider's surface, world space
    glm::vec3 normal{0.0f};   // from the other collider towards this one
    float separation = 0.0f;  // negative while the shapes overlap
};

// A collision as one side sees it: `collider` and `rigidbody` are the other side's. Valid only
// during the hook that receives it. Exits carry no contact points.
struct Collision {
    static constexpr size_t kMaxContacts = 4;

    Collider* collider = nullptr;
    Rigidbody* rigidbody = nullptr;
    Collider* thisCollider = nullptr;
    // The other body's velocity minus this one's, as they were before the step that met.
    glm::vec3 relativeVelocity{0.0f};
    // Total impulse the step applied to resolve the contact, pushing this side.
    glm::vec3 impulse{0.0f};
    std::array<ContactPoint, kMaxContacts> points{};
    size_t contactCount = 0;

    std::span<const ContactPoint> Contacts() const { return {points.data(), contactCount}; }
};

}  // namespace engine
