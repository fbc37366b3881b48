#pragma once

#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/transform.h"

namespace engine {

class Scene;

// A named node of a scene: a layer, an active flag, one transform and an ordered list of
// components. The scene owns its objects; components are owned by their object.
class SceneObject final : public Object {
    FLOSS_OBJECT(SceneObject, Object, "Engine.SceneObject")

public:
    ~SceneObject() override;

    const std::string& Name() const { return name_; }
    // Written in place; a name longer than the room it has takes the room a destroyed object's
    // name left, so a level copied again names its objects without fresh memory.
    void SetName(std::string_view name);
    int Layer() const { return layer_; }
    void SetLayer(int layer) { layer_ = layer; }
    const std::string& Tag() const { return tag_; }
    void SetTag(std::string tag) { tag_ = std::move(tag); }

    Transform& GetTransform() { return transform_; }
    const Transform& GetTransform() const { return transform_; }
    Scene& GetScene() const { return *scene_; }

    // Activation: an object is active in the hierarchy when it and all its ancestors are active.
    bool ActiveSelf() const { return activeSelf_; }
    bool ActiveInHierarchy() const { return activeInHierarchy_; }
    void SetActive(bool active);

    // True once Destroy() was asked for this object (or an ancestor) and until it is gone.
    bool IsBeingDestroyed() const { return pendingDestroy_; }

    // Components. Adding to an active object of a live scene runs its creation and enable hooks
    // at once; on an inactive object they wait until the object is first activated.
    template <class T, class... Args>
    T& AddComponent(Args&&... args) {
        auto component = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *component;
        Attach(std::move(component), Type::FrameHooksOf<T>());
        return ref;
    }
    // Adds a component by type (for data-driven creation); nullptr for an abstract type.
    Component* AddComponent(const Type& type);

    // Components in order; destroyed ones leave no gap once the frame ends.
    size_t ComponentCount() const { return components_.size(); }
    Component* ComponentAt(size_t i) const { return components_[i].get(); }

    template <class T>
    T* GetComponent() const;
    template <class T>
    void GetComponents(std::vector<T*>& out) const;
    Component* GetComponent(const Type& type) const;

    // Depth first, this object first, parents before children. Inactive objects are searched
    // only with includeInactive.
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const;
    Component* GetComponentInChildren(const Type& type, bool includeInactive = false) const;

    // This object first, then its ancestors.
    template <class T>
    T* GetComponentInParent(bool includeInactive = false) const;
    Component* GetComponentInParent(const Type& type, bool includeInactive = false) const;

private:
    friend class Scene;
    friend class Transform;
    friend class Component;

    SceneObject(Scene& scene, std::string name);
    void Attach(std::unique_ptr<Component> component, uint32_t frameHooks);
    // Recomputes activeInHierarchy for this subtree and runs enable or disable hooks.
    void RefreshActivation();
    void ActivateComponent(Component& c);
    void DeactivateComponent(Component& c);

    template <class T, class F>
    bool VisitDown(const F& visit, bool includeInactive) const;

    Scene* scene_;
    std::string name_;
    std::string tag_ = "Untagged";
    int layer_ = 0;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = false;
    bool pendingDestroy_ = false;
    bool awake_ = false;  // in the scene's list of awake objects
    // Where the scene keeps this object in its creation-order list, so freeing it needs no
    // search; renumbered when the list is compacted.
    size_t sceneSlot_ = 0;
    Transform transform_;
    PooledVector<std::unique_ptr<Component>> components_;  // pooled, as the objects are
    // Every per-frame hook some component here has had: lets the scene pass objects by whose
    // components have nothing to do that frame. Never narrowed (a stale bit costs a look only).
    uint32_t frameHooks_ = 0;
};

template <class T>
T* Component::GetComponent() const {
    return owner_->GetComponent<T>();
}

template <class T>
T* SceneObject::GetComponent() const {
    for (const auto& c : components_) {
        if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroying_) {
            return t;
        }
    }
    return nullptr;
}

template <class T>
void SceneObject::GetComponents(std::vector<T*>& out) const {
    for (const auto& c : components_) {
        if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroying_) {
            out.push_back(t);
        }
    }
}

template <class T, class F>
bool SceneObject::VisitDown(const F& visit, bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy_) {
        return false;
    }
    if (visit(*this)) {
        return true;
    }
    for (Transform* child : transform_.Children()) {
        if (child->Object().template VisitDown<T>(visit, includeInactive)) {
            return true;
        }
    }
    return false;
}

template <class T>
T* SceneObject::GetComponentInChildren(bool includeInactive) const {
    T* found = nullptr;
    VisitDown<T>(
        [&](const SceneObject& o) {
            found = o.GetComponent<T>();
            return found != nullptr;
        },
        includeInactive);
    return found;
}

template <class T>
void SceneObject::GetComponentsInChildren(std::vector<T*>& out, bool includeInactive) const {
    VisitDown<T>(
        [&](const SceneObject& o) {
            o.GetComponents<T>(out);
            return false;
        },
        includeInactive);
}

template <class T>
T* SceneObject::GetComponentInParent(bool includeInactive) const {
    for (const Transform* t = &transform_; t != nullptr; t = t->Parent()) {
        const SceneObject& o = t->Object();
        if (!includeInactive && !o.activeInHierarchy_) {
            continue;
        }
        if (T* found = o.GetComponent<T>()) {
            return found;
        }
    }
    return nullptr;
}

}  // namespace engine
