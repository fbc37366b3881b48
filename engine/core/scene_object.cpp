/*
 * Turns changes of activation into component hooks. SetActive and object creation lead to
 * RefreshActivation, which settles the object's own state, then its components, then its children;
 * Attach joins a new component to the same path, and SetEnabled handles a single component. Hooks
 * run only in a live scene, so template objects change state silently. Long names reuse the
 * buffers of destroyed objects.
 */
#include "engine/core/scene_object.h"

#include <string>
#include <vector>

#include "engine/core/guard.h"
#include "engine/core/scene.h"

namespace engine {

using detail::Guard;

namespace {

// The heap buffers of destroyed objects' names (a short name lives inside its string), kept for
// the next objects' long names. Bounded, so a run of ever longer names does not hold memory.
struct SpareNames {
    static constexpr size_t kMost = 1024;
    std::vector<std::string> buffers;
    // Room for the full count is reserved at once, so handing over a name in ~SceneObject never
    // has to grow the list.
    SpareNames() { buffers.reserve(kMost); }
};

// Never destroyed: objects destroyed while the program ends still find it.
SpareNames& Spares() {
    static SpareNames* spares = new SpareNames;
    return *spares;
}

// The capacity of an empty string is its built-in room; a larger capacity means a heap buffer.
const size_t kInPlace = std::string().capacity();

}  // namespace

SceneObject::SceneObject(Scene& scene, std::string name)
    : scene_(&scene), name_(std::move(name)), transform_(*this) {}

SceneObject::~SceneObject() {
    SpareNames& spares = Spares();
    if (name_.capacity() > kInPlace && spares.buffers.size() < SpareNames::kMost) {
        spares.buffers.push_back(std::move(name_));
    }
}

// Looks for a spare only when the current buffer is too small. For 40 characters and spares of 32,
// 64 and 48, it takes 48. Without a fitting spare, the assignment at the end allocates.
void SceneObject::SetName(std::string_view name) {
    if (name.size() > name_.capacity()) {
        // The smallest spare that holds it.
        auto& buffers = Spares().buffers;
        auto best = buffers.end();
        for (auto it = buffers.begin(); it != buffers.end(); ++it) {
            if (it->capacity() >= name.size() &&
                (best == buffers.end() || it->capacity() < best->capacity())) {
                best = it;
                if (best->capacity() == name.size()) {
                    break;  // a name of the same length had it
                }
            }
        }
        if (best != buffers.end()) {
            // The old room, if on the heap, stays a spare; a short one leaves the list.
            name_.swap(*best);
            if (best->capacity() <= kInPlace) {
                // The order of spares does not matter, so the last one fills the gap instead of
                // the rest moving down.
                if (best != buffers.end() - 1) {
                    best->swap(buffers.back());
                }
                buffers.pop_back();
            }
        }
    }
    name_.assign(name);
}

void SceneObject::SetActive(bool active) {
    if (activeSelf_ == active) {
        return;
    }
    activeSelf_ = active;
    RefreshActivation();
}

// Active means switched on itself and below an active parent. If the result is unchanged, the walk
// ends here, so a child switched off by itself shields its whole subtree.
void SceneObject::RefreshActivation() {
    const Transform* parent = transform_.Parent();
    const bool now = activeSelf_ && (parent == nullptr || parent->Object().activeInHierarchy_);
    if (now == activeInHierarchy_) {
        return;
    }
    // Set before the hooks, so that a SetActive call from inside one compares against the new
    // state. If OnEnabled switches the object off, the inner call runs the whole deactivation and
    // the loop below then stops.
    activeInHierarchy_ = now;
    scene_->RefreshAwake(*this);
    for (size_t i = 0; i < components_.size(); ++i) {
        if (Component* c = components_[i].get()) {
            if (now) {
                ActivateComponent(*c);
            } else {
                DeactivateComponent(*c);
            }
        }
        if (activeInHierarchy_ != now) {
            return;  // a hook switched the object back; that call handled the rest
        }
    }
    for (size_t i = 0; i < transform_.children_.size(); ++i) {
        transform_.children_[i]->Object().RefreshActivation();
    }
}

void SceneObject::ActivateComponent(Component& c) {
    if (!scene_->IsLive() || c.destroying_) {
        return;
    }
    // Created on the first activation, even when the component is disabled, and only once.
    if (!c.created_) {
        c.created_ = true;
        Guard(c, "OnObjectCreated", [&] { c.OnObjectCreated(); });
    }
    // Checked anew, because OnObjectCreated may have disabled the component or deactivated its
    // object.
    if (c.enabled_ && activeInHierarchy_ && !c.destroying_) {
        Guard(c, "OnEnabled", [&] { c.OnEnabled(); });
        if (!c.started_) {
            scene_->QueueStart(c);
        }
    }
}

void SceneObject::DeactivateComponent(Component& c) {
    if (!scene_->IsLive() || !c.created_) {
        return;
    }
    // Routines stop even if the component is disabled, and a later activation does not bring them
    // back.
    Routines::StopAll(c.Id());
    if (c.enabled_) {
        Guard(c, "OnDisabled", [&] { c.OnDisabled(); });
    }
}

// The owner is set and the component stored before activation, so its first hooks can reach the
// object and find the component through GetComponent. The object's hook bits are the union of its
// components' bits.
void SceneObject::Attach(std::unique_ptr<Component> component, uint32_t frameHooks) {
    Component& c = *component;
    c.owner_ = this;
    c.frameHooks_ = frameHooks;
    frameHooks_ |= frameHooks;
    scene_->RefreshAwake(*this);
    components_.push_back(std::move(component));
    if (activeInHierarchy_) {
        ActivateComponent(c);
    }
}

// Null for an abstract type or one that is not a component. On an active object in a live scene,
// OnObjectCreated has run before the caller gets the pointer, while OnFirstFrame comes later.
Component* SceneObject::AddComponent(const Type& type) {
    if (!type.IsDerivedFrom(Component::StaticType()) || type.IsAbstract()) {
        return nullptr;
    }
    std::unique_ptr<Component> c(static_cast<Component*>(type.Create()));
    Component* raw = c.get();
    Attach(std::move(c), type.FrameHooks());
    return raw;
}

Component* SceneObject::GetComponent(const Type& type) const {
    for (const auto& c : components_) {
        if (c && !c->destroying_ && c->GetType().IsDerivedFrom(type)) {
            return c.get();
        }
    }
    return nullptr;
}

Component* SceneObject::GetComponentInChildren(const Type& type, bool includeInactive) const {
    Component* found = nullptr;
    VisitDown<Component>(
        [&](const SceneObject& o) {
            found = o.GetComponent(type);
            return found != nullptr;
        },
        includeInactive);
    return found;
}

Component* SceneObject::GetComponentInParent(const Type& type, bool includeInactive) const {
    for (const Transform* t = &transform_; t != nullptr; t = t->Parent()) {
        const SceneObject& o = t->Object();
        if (!includeInactive && !o.activeInHierarchy_) {
            // An inactive object is passed over without ending the search, since a parent further
            // up may be active.
            continue;
        }
        if (Component* found = o.GetComponent(type)) {
            return found;
        }
    }
    return nullptr;
}

// Component ------------------------------------------------------------------------------------

Component::~Component() = default;

Transform& Component::GetTransform() const {
    return owner_->GetTransform();
}

const std::string& Component::Name() const {
    return owner_->Name();
}

bool Component::IsActiveAndEnabled() const {
    return enabled_ && owner_ != nullptr && owner_->ActiveInHierarchy() && !destroying_;
}

// Before attachment or creation only the flag changes, and ActivateComponent acts on it later.
// Unlike deactivating the object, disabling does not stop the component's routines.
void Component::SetEnabled(bool enabled) {
    if (enabled_ == enabled) {
        return;
    }
    enabled_ = enabled;
    if (owner_ == nullptr || !owner_->ActiveInHierarchy() || !owner_->GetScene().IsLive() ||
        !created_ || destroying_) {
        return;
    }
    if (enabled) {
        Guard(*this, "OnEnabled", [&] { OnEnabled(); });
        if (!started_) {
            owner_->GetScene().QueueStart(*this);
        }
    } else {
        Guard(*this, "OnDisabled", [&] { OnDisabled(); });
    }
}

RoutineHandle Component::StartRoutine(Routine routine) {
    return Routines::Start(std::move(routine), Id());
}

void Component::StopRoutine(RoutineHandle handle) {
    Routines::Stop(handle);
}

void Component::StopAllRoutines() {
    Routines::StopAll(Id());
}

}  // namespace engine
