#pragma once

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "engine/core/scene.h"

namespace engine {

// Copies an object tree (a template in the template space, or any object) into a live scene:
// the parent's scene, or the active scene for a root. Every component's stored fields are copied;
// references that point inside the source tree are redirected into the copy. The copy's root is
// named after the source with the "(Clone)" suffix. Creation and enable hooks of the copy's
// active objects run once the whole tree and its fields are in place.
SceneObject& Instantiate(const SceneObject& source, Transform* parent = nullptr);
SceneObject& Instantiate(const SceneObject& source, const glm::vec3& position,
                         const glm::quat& rotation, Transform* parent = nullptr);

// The same for the object of a component; returns the copy's matching component.
template <class T>
T& Instantiate(const T& component, Transform* parent = nullptr);

namespace detail {
// The copied tree and the component in it that corresponds to `sourceComponent`.
Component* InstantiateFor(const SceneObject& source, const Component* sourceComponent,
                          Transform* parent);
}  // namespace detail

template <class T>
T& Instantiate(const T& component, Transform* parent) {
    return *static_cast<T*>(detail::InstantiateFor(component.Owner(), &component, parent));
}

}  // namespace engine
