#pragma once

#include <string>
#include <string_view>

#include "engine/core/object.h"
#include "engine/core/routine.h"

namespace engine {

class SceneObject;
class Transform;
class Collider;
struct Collision;

// Behaviour attached to a scene object. The hooks are named after what happens; they run in this
// order for one component: OnObjectCreated (once, the first time its object is active in a live
// scene), OnEnabled, OnFirstFrame (before its first OnFrame), then every frame OnPhysicsStep (per
// fixed step), the contact hooks, OnFrame and OnLateFrame; OnDisabled when it or its object stops
// being active, OnDestroyed last. Objects are visited in creation order and components in their
// order on the object, so runs are deterministic.
class Component : public Object {
    FLOSS_OBJECT(Component, Object, "Engine.Component")

public:
    Component() = default;
    ~Component() override;

    SceneObject& Owner() const { return *owner_; }
    Transform& GetTransform() const;
    const std::string& Name() const;

    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    bool IsActiveAndEnabled() const;
    bool HasStarted() const { return started_; }
    // Whether its class overrides any of the FrameHook bits in `hooks` (see type.h).
    bool HasHooks(uint32_t hooks) const { return (frameHooks_ & hooks) != 0; }

    // Lookups relative to the owner (see SceneObject).
    template <class T>
    T* GetComponent() const;

    // Starts a routine owned by this component: it runs up to its first suspension now and is then
    // resumed once per frame; it stops when this component is destroyed or its object deactivated.
    RoutineHandle StartRoutine(Routine routine);
    void StopRoutine(RoutineHandle handle);
    void StopAllRoutines();

    virtual void OnObjectCreated() {}
    virtual void OnEnabled() {}
    virtual void OnFirstFrame() {}
    virtual void OnFrame() {}
    virtual void OnLateFrame() {}
    virtual void OnPhysicsStep() {}
    virtual void OnTriggerEntered(Collider&) {}
    virtual void OnTriggerStaying(Collider&) {}
    virtual void OnTriggerExited(Collider&) {}
    virtual void OnCollisionEntered(const Collision&) {}
    virtual void OnCollisionExited(const Collision&) {}
    virtual void OnDisabled() {}
    virtual void OnDestroyed() {}
    virtual void OnFocusChanged(bool /*focused*/) {}
    virtual void OnPauseChanged(bool /*paused*/) {}
    virtual void OnQuit() {}
    // A stored value was changed from outside while running (tools, the debug console).
    virtual void OnEdited() {}
    // A native string message sent to this component's object. Returns whether it was handled.
    virtual bool OnMessage(std::string_view /*method*/, const std::string& /*argument*/) {
        return false;
    }

private:
    friend class SceneObject;
    friend class Scene;

    SceneObject* owner_ = nullptr;
    bool enabled_ = true;
    bool created_ = false;  // OnObjectCreated has run
    bool started_ = false;  // OnFirstFrame has run
    bool startQueued_ = false;
    bool destroying_ = false;
    uint32_t frameHooks_ = kAllFrameHooks;  // which FrameHook hooks its class overrides
};

}  // namespace engine
