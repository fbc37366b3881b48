#pragma once

#include <string>
#include <vector>

#include "engine/core/scene_object.h"
#include "framework/entities/tweener.h"

namespace Quoriel {
class Pool;
}

namespace Quoriel::Entities {

// Code that subscribes to events when made and unsubscribes when returned.
class ISubscribable {
public:
    virtual ~ISubscribable() = default;
    virtual void Subscribe() = 0;
    virtual void Unsubscribe() = 0;
};

// Marks a Node class whose templates are kept in pools (see PoolsManager).
class IPoolable {
public:
    virtual ~IPoolable() = default;
};

// Marks the audio nodes that a disposed ancestor sends back to their pools.
class IAudioNode {
public:
    virtual ~IAudioNode() = default;
};

// Every scripted scene object is a Node: activation, names, layers, parenting, pausing, and the
// operations on the engine components the object carries.
class Node : public Tweener, public ISubscribable {
    FLOSS_OBJECT(Node, Tweener, "Quoriel.Entities.Node")

public:
    void Activate() { Owner().SetActive(true); }
    void Deactivate() { Owner().SetActive(false); }
    bool IsActive() const { return Owner().ActiveInHierarchy(); }

    const std::string& GetName() const { return Owner().Name(); }
    void SetName(std::string name) { Owner().SetName(std::move(name)); }
    void SetLayer(int layer) { Owner().SetLayer(layer); }
    // This object and every active object below it.
    void SetLayerRecursive(int layer);

    // The entity on the parent scene node, or none.
    Node* GetParent() const;
    // Re-parents under `parent` (none: the scene root); `position` keeps the world placement.
    void SetParent(Node* parent, bool position = true);

    // Pausing stops the entity's animations and those of every active entity below it.
    void Pause();
    void Resume();
    bool IsPaused() const { return isPaused; }

    // Registers / removes the entity's global-state and then UI-state handlers.
    void Subscribe() override;
    void Unsubscribe() override;
    // Subscribe() / Unsubscribe() on every entity of class T on or below this node, inactive
    // ones included, except this entity itself.
    template <class T = Node>
    void SubscribeChildrenOfType() {
        std::vector<T*> below;
        Owner().GetComponentsInChildren(below, true);
        for (T* node : below) {
            if (node != this) {
                node->Subscribe();
            }
        }
    }
    template <class T = Node>
    void UnsubscribeChildrenOfType() {
        std::vector<T*> below;
        Owner().GetComponentsInChildren(below, true);
        for (T* node : below) {
            if (node != this) {
                node->Unsubscribe();
            }
        }
    }
    void SubscribeChildren() { SubscribeChildrenOfType<Node>(); }
    void UnsubscribeChildren() { UnsubscribeChildrenOfType<Node>(); }

    // The pooled life cycle. Create activates the node (and, with `action`, resets its velocity
    // and runs OnCreate); a node already created is returned unchanged. Dispose sends audio nodes
    // below it back to their pools, deactivates it, returns it to its pool if it came from one
    // and, with `action`, runs OnDispose; Dispose(true) on a node not created does nothing.
    Node& Create(bool action = true);
    void Dispose(bool action = true);
    bool IsCreated() const { return isCreated; }
    virtual void SetPoolIndex(int index) { poolIndex = index; }
    virtual void SetPooled(bool pooled) { isPooled = pooled; }
    virtual void SetPool(Quoriel::Pool* owner) {
        pool = owner;
        SetPooled(owner != nullptr);
    }
    virtual int GetPoolIndex() const { return poolIndex; }
    virtual Quoriel::Pool* GetPool() const { return pool; }
    bool IsPooled() const { return isPooled; }
    // How many copies a pool makes of this node's template at start-up.
    virtual int GetPoolStartElementsCount() const { return 0; }
    virtual void OnCreate() {}
    virtual void OnDispose() {}
    virtual void RemoveAudioNodes();
    virtual void ResetVelocity();

    // The activation hook: a reactivated entity is no longer paused.
    void OnEnabled() override;

protected:
    Pool* pool = nullptr;
    int poolIndex = 0;
    bool isPooled = false;
    bool isCreated = false;
    bool isPaused = false;
};

}  // namespace Quoriel::Entities
