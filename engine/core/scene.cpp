/*
 * Keeps objects in slots by creation order, runs their hooks phase by phase, and takes subtrees
 * apart. Deferred destruction only queues ids; FlushDestroyed resolves them, destroys what still
 * exists and then closes the gaps. Until then a destroyed object or component leaves a null in its
 * slot, so loops by index keep their place while hooks run. The list of awake objects is sorted by
 * slot, and a change counter tells a running pass to look up its position again.
 */
#include "engine/core/scene.h"

#include <algorithm>
#include <cassert>

#include "engine/core/guard.h"
#include "engine/core/scratch.h"

namespace engine {

using detail::Guard;

namespace {
// Never destroyed: tearing a scene down at process exit would run hooks after the statics they
// use are gone. The process ends with the scene still in memory.
Scene*& ActiveSlot() {
    static Scene* active = new Scene("Main", 0, true);
    return active;
}
}  // namespace

Scene::Scene(std::string name, int buildIndex, bool live)
    : name_(std::move(name)), buildIndex_(buildIndex), live_(live) {}

Scene::~Scene() {
    Clear();
}

Scene& Scene::Active() {
    return *ActiveSlot();
}

// The old scene is cleared while it still fills the slot, so its last hooks see it as Active().
// References to it dangle once this returns.
Scene& Scene::Load(std::string name, int buildIndex) {
    Scene*& slot = ActiveSlot();
    slot->Clear();
    delete slot;
    slot = new Scene(std::move(name), buildIndex, true);
    return *slot;
}

Scene& Scene::TemplateSpace() {
    static Scene* space = new Scene("Templates", -1, false);
    return *space;
}

SceneObject& Scene::CreateObject(std::string name, Transform* parent) {
    assert(parent == nullptr || &parent->Object().GetScene() == this);
    std::unique_ptr<SceneObject> object(new SceneObject(*this, std::move(name)));
    SceneObject& o = *object;
    // The slot must be known before RefreshActivation, because RefreshAwake sorts by it.
    o.sceneSlot_ = objects_.size();
    objects_.push_back(std::move(object));
    o.transform_.parent_ = parent;
    o.transform_.Touch();
    o.transform_.SiblingList().push_back(&o.transform_);
    o.RefreshActivation();
    return o;
}

SceneObject* Scene::Find(std::string_view name) const {
    for (const auto& o : objects_) {
        if (o && o->activeInHierarchy_ && o->name_ == name) {
            return o.get();
        }
    }
    return nullptr;
}

// Slots of destroyed objects stay null until the next compaction, so the size of objects_ may be
// too high.
size_t Scene::ObjectCount() const {
    return static_cast<size_t>(std::count_if(objects_.begin(), objects_.end(),
                                             [](const auto& o) { return o != nullptr; }));
}

// The flag keeps a component from being queued twice when it is switched off and on before its
// first frame. The queue holds ids, so a component destroyed meanwhile resolves to null.
void Scene::QueueStart(Component& c) {
    if (!c.startQueued_) {
        c.startQueued_ = true;
        startQueue_.push_back(c.Id());
    }
}

// Only the top object's id is queued, since DestroySubtree collects the children itself. A second
// call, or one for a child already marked through its parent, does nothing.
void Scene::Destroy(SceneObject& object) {
    if (object.pendingDestroy_) {
        return;
    }
    // Children go with their parent; mark them so code can tell they are on their way out. The
    // walk's list keeps its room for the next level's.
    struct Walk {
        std::vector<SceneObject*> stack;
    };
    const Scratch<Walk> walk;
    std::vector<SceneObject*>& stack = walk->stack;
    stack.clear();
    stack.push_back(&object);
    while (!stack.empty()) {
        SceneObject* o = stack.back();
        stack.pop_back();
        o->pendingDestroy_ = true;
        for (Transform* child : o->transform_.Children()) {
            stack.push_back(&child->Object());
        }
    }
    destroyQueue_.push_back(object.Id());
}

// Nothing is marked here, so the component keeps running until the flush. Queued twice, its second
// id resolves to null.
void Scene::Destroy(Component& component) {
    destroyQueue_.push_back(component.Id());
}

void Scene::DestroySubtree(SceneObject& root) {
    // Pre-order list of the subtree, taken before any hook can change it. The lists keep their
    // room; a hook destroying another object takes lists of its own.
    struct Lists {
        std::vector<SceneObject*> order;
        std::vector<ObjectId> ids;
    };
    const Scratch<Lists> lists;
    std::vector<SceneObject*>& order = lists->order;
    std::vector<ObjectId>& ids = lists->ids;
    order.clear();
    ids.clear();
    order.push_back(&root);
    // The list grows while it is walked: root A with children B and C, and D under B, gives A, B,
    // C, D. A parent therefore comes before its descendants.
    for (size_t i = 0; i < order.size(); ++i) {
        for (Transform* child : order[i]->transform_.Children()) {
            order.push_back(&child->Object());
        }
    }
    ids.reserve(order.size());
    for (SceneObject* o : order) {
        o->pendingDestroy_ = true;
        ids.push_back(o->Id());
    }
    // Disable hooks first, parents before children; then destroy hooks in the same order.
    for (SceneObject* o : order) {
        if (o->activeInHierarchy_) {
            // Cleared before the hooks run, so that they read the object as inactive and
            // RefreshAwake takes it out of the per-frame list.
            o->activeInHierarchy_ = false;
            RefreshAwake(*o);
            // By index, because a hook may add a component and so move the array.
            for (size_t j = 0; j < o->components_.size(); ++j) {
                if (Component* c = o->components_[j].get()) {
                    o->DeactivateComponent(*c);
                }
            }
        }
    }
    for (SceneObject* o : order) {
        for (size_t j = 0; j < o->components_.size(); ++j) {
            Component* c = o->components_[j].get();
            if (c == nullptr || c->destroying_) {
                continue;
            }
            // Set before the hook, so that a DestroyImmediate on the same component from inside it
            // returns at once. OnDestroyed goes only to components that had OnObjectCreated.
            c->destroying_ = true;
            Routines::StopAll(c->Id());
            if (live_ && c->created_) {
                Guard(*c, "OnDestroyed", [&] { c->OnDestroyed(); });
            }
        }
    }
    // Detach the root, then free children before parents.
    if (Object::IsAlive(root.Id())) {
        // From the back: what goes first is usually what was made last, and erasing one entry
        // does not scan the whole list.
        auto& siblings = root.transform_.SiblingList();
        if (auto at = std::find(siblings.rbegin(), siblings.rend(), &root.transform_);
            at != siblings.rend()) {
            // The base of a reverse iterator lies one past its element, hence the step: for the
            // last of three siblings, next(at).base() is begin + 2, that sibling itself.
            siblings.erase(std::next(at).base());
        }
        root.transform_.parent_ = nullptr;
        root.transform_.Touch();
    }
    // Backwards through the ids, so descendants go before their parents. An id that no longer
    // resolves belongs to an object already gone.
    for (auto it = ids.rbegin(); it != ids.rend(); ++it) {
        auto* o = static_cast<SceneObject*>(Object::Resolve(*it));
        if (o == nullptr) {
            continue;
        }
        o->transform_.children_.clear();  // every child is in this subtree and goes too
        assert(o->sceneSlot_ < objects_.size() && objects_[o->sceneSlot_].get() == o);
        // Emptied, not erased: erasing would shift later objects away from their sceneSlot_ and
        // upset any pass over objects_.
        objects_[o->sceneSlot_].reset();
        needsCompaction_ = true;
    }
}

void Scene::DestroyImmediate(SceneObject& object) {
    if (!Object::IsAlive(object.Id())) {
        return;
    }
    DestroySubtree(object);
}

// The component's hook bits stay in the object's frameHooks_, so the object may remain in awake_
// without it; passes skip the null entry.
void Scene::DestroyImmediate(Component& component) {
    if (component.destroying_) {
        return;
    }
    SceneObject& o = *component.owner_;
    if (o.activeInHierarchy_) {
        o.DeactivateComponent(component);
    }
    component.destroying_ = true;
    Routines::StopAll(component.Id());
    if (live_ && component.created_) {
        Guard(component, "OnDestroyed", [&] { component.OnDestroyed(); });
    }
    for (auto& c : o.components_) {
        if (c.get() == &component) {
            c.reset();
            needsCompaction_ = true;
            break;
        }
    }
}

void Scene::Clear() {
    // Each round takes the first root out of roots_, so the loop also destroys roots that hooks
    // create meanwhile.
    while (!roots_.empty()) {
        DestroyImmediate(roots_.front()->Object());
    }
    destroyQueue_.clear();
    startQueue_.clear();
    objects_.clear();
    awake_.clear();
    ++awakeChanges_;
    needsCompaction_ = false;
}

// Must be called after a change to activeInHierarchy_ or frameHooks_. The place is found by binary
// search on the slot: with slots 2, 5 and 9 awake, slot 7 goes in before 9.
void Scene::RefreshAwake(SceneObject& o) {
    const bool awake = o.activeInHierarchy_ && o.frameHooks_ != 0;
    if (awake == o.awake_) {
        return;
    }
    o.awake_ = awake;
    const auto at =
        std::lower_bound(awake_.begin(), awake_.end(), o.sceneSlot_,
                         [](const SceneObject* a, size_t slot) { return a->sceneSlot_ < slot; });
    if (awake) {
        awake_.insert(at, &o);
    } else {
        assert(at != awake_.end() && *at == &o);
        awake_.erase(at);
    }
    ++awakeChanges_;
}

void Scene::RunPhysicsStep() {
    ForEachRunningComponent(
        [](Component& c) { Guard(c, "OnPhysicsStep", [&] { c.OnPhysicsStep(); }); },
        kHookPhysicsStep);
}

void Scene::RunFirstFrames() {
    // Components made ready by these hooks start in the same pass.
    for (size_t i = 0; i < startQueue_.size(); ++i) {
        auto* c = static_cast<Component*>(Object::Resolve(startQueue_[i]));
        if (c == nullptr) {
            continue;
        }
        // Cleared even if the component turns out to be inactive, so that its next activation can
        // queue it again.
        c->startQueued_ = false;
        if (!c->started_ && c->IsActiveAndEnabled()) {
            // Set before the hook: a component that switches itself off and on inside OnFirstFrame
            // is not queued a second time. Per-frame hooks wait for this flag.
            c->started_ = true;
            Guard(*c, "OnFirstFrame", [&] { c->OnFirstFrame(); });
        }
    }
    startQueue_.clear();
}

void Scene::RunFrame() {
    ForEachRunningComponent([](Component& c) { Guard(c, "OnFrame", [&] { c.OnFrame(); }); },
                            kHookFrame);
}

void Scene::RunLateFrame() {
    ForEachRunningComponent([](Component& c) { Guard(c, "OnLateFrame", [&] { c.OnLateFrame(); }); },
                            kHookLateFrame);
}

void Scene::FlushDestroyed() {
    // Destruction may queue more destruction (an OnDestroyed hook destroying another object).
    for (size_t i = 0; i < destroyQueue_.size(); ++i) {
        Object* target = Object::Resolve(destroyQueue_[i]);
        // A null target fails both casts, so ids of things already destroyed are passed over.
        if (auto* o = dynamic_cast<SceneObject*>(target)) {
            DestroyImmediate(*o);
        } else if (auto* c = dynamic_cast<Component*>(target)) {
            DestroyImmediate(*c);
        }
    }
    destroyQueue_.clear();
    if (!needsCompaction_) {
        return;
    }
    needsCompaction_ = false;
    // No pass over objects_ may be under way here, as slots move: with slot 1 of three empty, the
    // object in slot 2 gets slot 1. The relative order stays, so awake_ remains sorted.
    objects_.erase(std::remove(objects_.begin(), objects_.end(), nullptr), objects_.end());
    for (size_t i = 0; i < objects_.size(); ++i) {
        SceneObject* o = objects_[i].get();
        o->sceneSlot_ = i;
        auto& list = o->components_;
        list.erase(std::remove(list.begin(), list.end(), nullptr), list.end());
    }
}

// Given no hook bit, the pass goes over all active objects, including those without per-frame
// hooks that awake_ leaves out.
void Scene::BroadcastFocus(bool focused) {
    ForEachRunningComponent(
        [&](Component& c) { Guard(c, "OnFocusChanged", [&] { c.OnFocusChanged(focused); }); });
}

void Scene::BroadcastPause(bool paused) {
    ForEachRunningComponent(
        [&](Component& c) { Guard(c, "OnPauseChanged", [&] { c.OnPauseChanged(paused); }); });
}

void Scene::BroadcastQuit() {
    ForEachRunningComponent([](Component& c) { Guard(c, "OnQuit", [&] { c.OnQuit(); }); });
}

bool Scene::SendMessage(std::string_view objectName, std::string_view method,
                        const std::string& argument) {
    SceneObject* o = Find(objectName);
    if (o == nullptr) {
        return false;
    }
    bool handled = false;
    for (size_t j = 0; j < o->components_.size(); ++j) {
        Component* c = o->components_[j].get();
        if (c != nullptr && !c->destroying_) {
            // OnMessage stands before the "or", so later components still get the message after
            // one has handled it. Disabled and not yet started components get it too.
            Guard(*c, "OnMessage", [&] { handled = c->OnMessage(method, argument) || handled; });
        }
    }
    return handled;
}

void Destroy(SceneObject& object) {
    object.GetScene().Destroy(object);
}
// The component must already be attached, because its scene is reached through its owner.
void Destroy(Component& component) {
    component.Owner().GetScene().Destroy(component);
}
void DestroyImmediate(SceneObject& object) {
    object.GetScene().DestroyImmediate(object);
}
void DestroyImmediate(Component& component) {
    component.Owner().GetScene().DestroyImmediate(component);
}

}  // namespace engine
