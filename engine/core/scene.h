#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/scene_object.h"

namespace engine {

// A set of scene objects. The active scene is live: its objects receive hooks and are updated
// by the player loop. The template space is not: objects loaded there from templates keep their
// data but never run, until they are copied into the live scene.
class Scene {
public:
    Scene(std::string name, int buildIndex, bool live);
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    // The scene the game plays in. Replacing it destroys every object of the old one.
    static Scene& Active();
    static Scene& Load(std::string name, int buildIndex);
    // Where templates live, outside the scene.
    static Scene& TemplateSpace();

    const std::string& Name() const { return name_; }
    // Index of this scene in the build's scene list; -1 for a scene outside the list.
    int BuildIndex() const { return buildIndex_; }
    bool IsLive() const { return live_; }

    // A new active object; a root when `parent` is null.
    SceneObject& CreateObject(std::string name = "New Object", Transform* parent = nullptr);
    // The first active object with this name, in creation order.
    SceneObject* Find(std::string_view name) const;
    std::span<Transform* const> Roots() const { return roots_; }
    size_t ObjectCount() const;

    // Deferred destruction: the object (or component) goes at the end of the frame.
    void Destroy(SceneObject& object);
    void Destroy(Component& component);
    // Immediate destruction: disable and destroy hooks run now; references read null at once.
    void DestroyImmediate(SceneObject& object);
    void DestroyImmediate(Component& component);
    // Destroys every object now.
    void Clear();

    // Phases of the player loop.
    void RunPhysicsStep();
    void RunFirstFrames();
    void RunFrame();
    void RunLateFrame();
    void FlushDestroyed();
    void BroadcastFocus(bool focused);
    void BroadcastPause(bool paused);
    void BroadcastQuit();
    // Delivers a string message to the components of the named object; false if none took it.
    bool SendMessage(std::string_view objectName, std::string_view method,
                     const std::string& argument);

    // Calls f(component) for every enabled, started component of every active object; with a
    // FrameHook bit, only for those whose class overrides that hook.
    template <class F>
    void ForEachRunningComponent(F&& f, uint32_t hook = 0);

private:
    friend class SceneObject;
    friend class Component;
    friend class Transform;

    void QueueStart(Component& c);
    void DestroySubtree(SceneObject& root);
    // Keeps `awake_` true to the object's activation and hooks.
    void RefreshAwake(SceneObject& o);

    std::string name_;
    int buildIndex_;
    bool live_;
    std::vector<std::unique_ptr<SceneObject>> objects_;  // creation order; null once destroyed
    PooledVector<Transform*> roots_;
    std::vector<ObjectId> startQueue_;
    std::vector<ObjectId> destroyQueue_;
    bool needsCompaction_ = false;
    // The objects active in the hierarchy with some per-frame hook, in creation order: what the
    // per-frame passes visit, so what sleeps (inactive) or never runs costs them nothing.
    std::vector<SceneObject*> awake_;
    uint64_t awakeChanges_ = 0;  // counts changes of awake_, so a pass knows to find its place
};

// Shorthands for the deferred and immediate forms on an object's own scene.
void Destroy(SceneObject& object);
void Destroy(Component& component);
void DestroyImmediate(SceneObject& object);
void DestroyImmediate(Component& component);

template <class F>
void Scene::ForEachRunningComponent(F&& f, uint32_t hook) {
    const size_t count = objects_.size();  // objects made during the pass wait for the next
    const auto visit = [&f](SceneObject& o, uint32_t wanted, uint32_t others) {
        for (size_t j = 0; j < o.components_.size(); ++j) {
            Component* c = o.components_[j].get();
            if (c != nullptr && ((c->frameHooks_ | others) & wanted) != 0 && c->enabled_ &&
                c->started_ && !c->destroying_) {
                f(*c);
            }
            if (!o.activeInHierarchy_) {
                break;  // a hook deactivated the object
            }
        }
    };
    if (hook == 0) {
        // No filter: every active object, every component counts as having the hook.
        for (size_t i = 0; i < count; ++i) {
            SceneObject* o = objects_[i].get();
            if (o != nullptr && o->activeInHierarchy_) {
                visit(*o, ~0u, ~0u);
            }
        }
        return;
    }
    // The awake objects in creation order, as they are when the pass reaches them: after a hook
    // changed the list, the pass goes on after the last object it visited.
    size_t i = 0;
    uint64_t changes = awakeChanges_;
    while (i < awake_.size()) {
        SceneObject* o = awake_[i];
        const size_t slot = o->sceneSlot_;
        if (slot >= count) {
            break;
        }
        if ((o->frameHooks_ & hook) != 0) {
            visit(*o, hook, 0u);
        }
        if (changes == awakeChanges_) {
            ++i;
            continue;
        }
        changes = awakeChanges_;
        i = static_cast<size_t>(
            std::upper_bound(awake_.begin(), awake_.end(), slot,
                             [](size_t s, const SceneObject* a) { return s < a->sceneSlot_; }) -
            awake_.begin());
    }
}

}  // namespace engine
