/*
 * Derives world placements from local ones on demand: each query recurses up the parent chain and
 * no world value is stored here, so moving a parent moves its whole subtree without visiting it.
 * World setters go the other way, turning the wanted value into the parent's space before storing
 * it. Tree edits work on the one list that holds the transform, either its parent's children or
 * the scene's roots, and a new parent also refreshes the object's activation.
 */
#include "engine/core/transform.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtx/quaternion.hpp>

#include "engine/core/scene.h"
#include "engine/core/scene_object.h"

namespace engine {

glm::vec3 Transform::Position() const {
    return parent_ ? parent_->TransformPoint(localPosition_) : localPosition_;
}

glm::quat Transform::Rotation() const {
    return parent_ ? parent_->Rotation() * localRotation_ : localRotation_;
}

// A plain product per axis that ignores rotation. Under a parent scaled (2, 1, 1), a child turned
// 90 degrees about Z still reports 2 on X, though its own X axis is not stretched.
glm::vec3 Transform::LossyScale() const {
    return parent_ ? parent_->LossyScale() * localScale_ : localScale_;
}

void Transform::SetPosition(const glm::vec3& world) {
    localPosition_ = parent_ ? parent_->InverseTransformPoint(world) : world;
    Touch();
}

void Transform::SetRotation(const glm::quat& world) {
    localRotation_ = glm::normalize(parent_ ? glm::inverse(parent_->Rotation()) * world : world);
    Touch();
}

glm::mat4 Transform::LocalToWorldMatrix() const {
    glm::mat4 local = glm::translate(glm::mat4(1.0f), localPosition_) *
                      glm::mat4_cast(localRotation_) * glm::scale(glm::mat4(1.0f), localScale_);
    return parent_ ? parent_->LocalToWorldMatrix() * local : local;
}

glm::mat4 Transform::WorldToLocalMatrix() const {
    return glm::inverse(LocalToWorldMatrix());
}

glm::vec3 Transform::TransformPoint(const glm::vec3& local) const {
    // Scale, then rotation, then translation: the same order as the matrix product in
    // LocalToWorldMatrix, so both give the same point.
    glm::vec3 p = localPosition_ + localRotation_ * (localScale_ * local);
    return parent_ ? parent_->TransformPoint(p) : p;
}

namespace {
// An axis scaled to zero has no inverse; it yields 0 instead of an infinity or NaN that would
// spread into stored positions.
glm::vec3 SafeDivide(const glm::vec3& v, const glm::vec3& s) {
    auto div = [](float a, float b) { return b == 0.0f ? 0.0f : a / b; };
    return {div(v.x, s.x), div(v.y, s.y), div(v.z, s.z)};
}
}  // namespace

glm::vec3 Transform::InverseTransformPoint(const glm::vec3& world) const {
    // Undoes the chain from the root down: the ancestors first, then this transform's own
    // translation, rotation and scale.
    glm::vec3 p = parent_ ? parent_->InverseTransformPoint(world) : world;
    return SafeDivide(glm::inverse(localRotation_) * (p - localPosition_), localScale_);
}

glm::vec3 Transform::InverseTransformDirection(const glm::vec3& world) const {
    return glm::inverse(Rotation()) * world;
}

glm::vec3 Transform::TransformVector(const glm::vec3& local) const {
    glm::vec3 v = localRotation_ * (localScale_ * local);
    return parent_ ? parent_->TransformVector(v) : v;
}

glm::vec3 Transform::InverseTransformVector(const glm::vec3& world) const {
    glm::vec3 v = parent_ ? parent_->InverseTransformVector(world) : world;
    return SafeDivide(glm::inverse(localRotation_) * v, localScale_);
}

// The choice follows parent_, so a caller changing the parent must leave the old list before the
// assignment and join the new one after it.
PooledVector<Transform*>& Transform::SiblingList() const {
    return parent_ ? parent_->children_ : owner_->GetScene().roots_;
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
    if (parent == parent_) {
        return;
    }
    assert(parent == nullptr || &parent->Object().GetScene() == &owner_->GetScene());
    // An object cannot become a child of its own descendant.
    if (parent != nullptr && parent->IsChildOf(*this)) {
        return;
    }
    // Read while parent_ is still the old one, since these values are computed through it.
    const glm::vec3 worldPosition = Position();
    const glm::quat worldRotation = Rotation();
    const glm::vec3 worldScale = LossyScale();

    auto& oldList = SiblingList();
    oldList.erase(std::find(oldList.begin(), oldList.end(), this));
    parent_ = parent;
    Touch();
    SiblingList().push_back(this);

    if (worldPositionStays) {
        SetPosition(worldPosition);
        SetRotation(worldRotation);
        // World scale 6 under a parent of scale 2 gives local scale 3. The stamp from SetRotation
        // just above covers this direct write too.
        localScale_ = parent_ ? SafeDivide(worldScale, parent_->LossyScale()) : worldScale;
    }
    // Last, so that hooks run by the activation change see the final parent and placement.
    owner_->RefreshActivation();
}

Transform* Transform::Find(std::string_view childName) const {
    for (Transform* child : children_) {
        if (child->Object().Name() == childName) {
            return child;
        }
    }
    return nullptr;
}

// Empty parts are skipped, so "a//b/" finds the same transform as "a/b". Each part takes the first
// child of that name and does not go back to try a later namesake.
Transform* Transform::FindPath(std::string_view path) {
    Transform* t = this;
    while (!path.empty() && t != nullptr) {
        const size_t slash = path.find('/');
        const std::string_view name = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        if (!name.empty()) {
            t = t->Find(name);
        }
    }
    return t;
}

bool Transform::IsChildOf(const Transform& ancestor) const {
    for (const Transform* t = this; t != nullptr; t = t->parent_) {
        if (t == &ancestor) {
            return true;
        }
    }
    return false;
}

Transform& Transform::Root() {
    Transform* t = this;
    while (t->parent_) {
        t = t->parent_;
    }
    return *t;
}

int Transform::SiblingIndex() const {
    const auto& list = SiblingList();
    return static_cast<int>(std::find(list.begin(), list.end(), this) - list.begin());
}

void Transform::SetSiblingIndex(int index) {
    auto& list = SiblingList();
    list.erase(std::find(list.begin(), list.end(), this));
    // Clamped after the removal, so the index counts among the other siblings: with three in the
    // list, index 3 becomes 2, the last place. SetAsLastSibling relies on this.
    index = std::clamp(index, 0, static_cast<int>(list.size()));
    list.insert(list.begin() + index, this);
}

void Transform::SetAsLastSibling() {
    SetSiblingIndex(static_cast<int>(SiblingList().size()));
}

glm::quat Transform::FromEuler(const glm::vec3& degrees) {
    const glm::vec3 r = glm::radians(degrees);
    const glm::quat qx = glm::angleAxis(r.x, glm::vec3(1, 0, 0));
    const glm::quat qy = glm::angleAxis(r.y, glm::vec3(0, 1, 0));
    const glm::quat qz = glm::angleAxis(r.z, glm::vec3(0, 0, 1));
    return qy * qx * qz;  // Z first, then X, then Y
}

glm::vec3 Transform::ToEuler(const glm::quat& rotation) {
    // Decomposes R = Ry * Rx * Rz (glm matrices are column-major: m[column][row]).
    const glm::mat3 m = glm::mat3_cast(glm::normalize(rotation));
    // Rounding can push the element slightly past 1, where asin would return NaN.
    const float sinX = std::clamp(-m[2][1], -1.0f, 1.0f);
    float x = std::asin(sinX);
    float y, z;
    if (std::abs(sinX) < 0.9999f) {
        y = std::atan2(m[2][0], m[2][2]);
        z = std::atan2(m[0][1], m[1][1]);
    } else {
        // Gimbal lock: Y and Z turn about the same axis; put it all in Y.
        y = std::atan2(-m[0][2], m[0][0]);
        // With X at 90, Y 50 and Z 20 read back as Y 30 and Z 0, which is the same rotation.
        z = 0.0f;
    }
    auto wrap = [](float radians) {
        float d = std::fmod(glm::degrees(radians), 360.0f);
        if (d < 0) {
            d += 360.0f;
        }
        // A tiny negative angle plus 360 can round to exactly 360, which would fall outside [0,
        // 360).
        return d >= 360.0f ? 0.0f : d;
    };
    return {wrap(x), wrap(y), wrap(z)};
}

}  // namespace engine
