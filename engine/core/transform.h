#pragma once

#include <cstdint>
#include <glm/gtc/quaternion.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>
#include <span>
#include <string_view>
#include <vector>

#include "engine/core/pooled_memory.h"

namespace engine {

class SceneObject;

// Placement of a scene object in its parent's space, and the object tree itself.
// Y is up, Z forward, X right (left-handed); Euler angles are degrees applied Z, then X, then Y,
// and read back in [0, 360).
class Transform {
public:
    explicit Transform(SceneObject& owner) : owner_(&owner) { Touch(); }
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    SceneObject& Object() const { return *owner_; }

    // Local placement.
    const glm::vec3& LocalPosition() const { return localPosition_; }
    const glm::quat& LocalRotation() const { return localRotation_; }
    const glm::vec3& LocalScale() const { return localScale_; }
    void SetLocalPosition(const glm::vec3& p) {
        localPosition_ = p;
        Touch();
    }
    void SetLocalRotation(const glm::quat& r) {
        localRotation_ = glm::normalize(r);
        Touch();
    }
    void SetLocalScale(const glm::vec3& s) {
        localScale_ = s;
        Touch();
    }
    glm::vec3 LocalEulerAngles() const { return ToEuler(localRotation_); }
    void SetLocalEulerAngles(const glm::vec3& degrees) {
        localRotation_ = FromEuler(degrees);
        Touch();
    }

    // When this transform's own placement or parent last changed, on one clock that every change
    // advances: a world placement is unchanged since clock value C when no transform on its way
    // to the root has a later stamp. Lets a cache of world placements skip what did not move.
    uint64_t ChangeStamp() const { return stamp_; }
    static uint64_t ChangeClock() { return clock_; }

    // World placement.
    glm::vec3 Position() const;
    glm::quat Rotation() const;
    glm::vec3 LossyScale() const;
    glm::vec3 EulerAngles() const { return ToEuler(Rotation()); }
    void SetPosition(const glm::vec3& world);
    void SetRotation(const glm::quat& world);
    void SetEulerAngles(const glm::vec3& degrees) { SetRotation(FromEuler(degrees)); }
    glm::mat4 LocalToWorldMatrix() const;
    glm::mat4 WorldToLocalMatrix() const;

    glm::vec3 Forward() const { return Rotation() * glm::vec3(0, 0, 1); }
    glm::vec3 Right() const { return Rotation() * glm::vec3(1, 0, 0); }
    glm::vec3 Up() const { return Rotation() * glm::vec3(0, 1, 0); }

    // Conversions between this transform's local space and world space. Points take position,
    // rotation and scale; directions only rotation; vectors rotation and scale.
    glm::vec3 TransformPoint(const glm::vec3& local) const;
    glm::vec3 InverseTransformPoint(const glm::vec3& world) const;
    glm::vec3 TransformDirection(const glm::vec3& local) const { return Rotation() * local; }
    glm::vec3 InverseTransformDirection(const glm::vec3& world) const;
    glm::vec3 TransformVector(const glm::vec3& local) const;
    glm::vec3 InverseTransformVector(const glm::vec3& world) const;

    // The tree. Reparenting keeps the world placement when `worldPositionStays` is true,
    // otherwise the local placement. A null parent makes the object a root of its scene.
    Transform* Parent() const { return parent_; }
    void SetParent(Transform* parent, bool worldPositionStays = true);
    std::span<Transform* const> Children() const { return children_; }
    size_t ChildCount() const { return children_.size(); }
    // Room for `count` children, for parents that take children during play.
    void ReserveChildren(size_t count) { children_.reserve(count); }
    Transform* Child(size_t index) const { return children_.at(index); }
    Transform* Find(std::string_view childName) const;  // direct children only
    // The transform at a path of child names separated by '/' ("" is this one), or null.
    Transform* FindPath(std::string_view path);
    bool IsChildOf(const Transform& ancestor) const;  // true for itself too
    Transform& Root();

    // Position among its siblings (or among the scene's roots).
    int SiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    void SetAsLastSibling();

    static glm::quat FromEuler(const glm::vec3& degrees);
    static glm::vec3 ToEuler(const glm::quat& rotation);

private:
    friend class SceneObject;
    friend class Scene;
    PooledVector<Transform*>& SiblingList() const;
    void Touch() { stamp_ = ++clock_; }

    SceneObject* owner_;
    Transform* parent_ = nullptr;
    PooledVector<Transform*> children_;  // pooled: a destroyed tree's lists serve the next
    glm::vec3 localPosition_{0.0f};
    glm::quat localRotation_{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 localScale_{1.0f};
    uint64_t stamp_ = 0;
    static inline uint64_t clock_ = 0;
};

}  // namespace engine
