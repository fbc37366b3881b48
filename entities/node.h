#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/scene_object.h"
#include "engine/core/scratch.h"
#include "entities/tweener.h"

namespace engine {
class Material;
class RenderTexture;
class Sprite;
class Texture;
enum class RigidbodyType2D : int32_t;
}  // namespace engine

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
    void SetName(std::string_view name) { Owner().SetName(name); }
    void SetLayer(int layer) { Owner().SetLayer(layer); }
    // This object and every active object below it.
    void SetLayerRecursive(int layer);

    // The entity on the parent scene node, or none.
    Node* GetParent() const;
    // Re-parents under `parent` (none: the scene root); `position` keeps the world placement.
    void SetParent(Node* parent, bool position = true);

    // Materials, meshes, sprites and textures by catalogue name or resource path.
    virtual void SetMaterial(std::string_view name);
    // The sprite renderer's and the UI image's material (all present).
    virtual void SetMaterial(engine::Material* material);
    // The mesh filter's (and the mesh collider's) mesh; an unknown name clears the mesh and
    // disables the mesh collider instead of failing.
    virtual void SetMesh(std::string_view name);
    // Ignores none and the placeholder "white-square"; sets the sprite renderer's sprite and the
    // UI image's override sprite, resizing a simple image to the sprite's native size.
    virtual void SetSprite(engine::Sprite* sprite);
    virtual void SetSprite(std::string_view path);
    // "_BaseMap" of the mesh renderer's and the skinned mesh renderer's material instances.
    virtual void SetTexture(engine::Texture* texture);
    virtual void SetTexture(std::string_view path);

    // The camera's vertical field of view (degrees) and target texture.
    virtual void SetField(float value);
    virtual float GetField() const;
    virtual void SetRenderTexture(engine::RenderTexture* texture);

    virtual void EnableShadow();
    virtual void DisableShadow();
    virtual void SetVisible(bool visible);
    virtual void EnableTrail(bool clear);
    virtual void DisableTrail();
    virtual void ClearTrail();

    // Size of the mesh renderer's bounds.
    virtual glm::vec3 GetSize() const;
    // Sprite renderer: its sprite's size; else the UI rect's size; else 0.
    virtual float GetWidth() const;
    virtual float GetHeight() const;
    virtual float GetWidthScaled() const { return GetWidth() * GetScaleX(); }
    virtual float GetHeightScaled() const { return GetHeight() * GetScaleY(); }
    // Sprite renderer: its draw size; UI rect: its size delta (the other dimension kept).
    virtual void SetSize(float width, float height);
    virtual void SetWidth(float width);
    virtual void SetHeight(float height);

    // Bodies: the 3D body, and the 2D body (read back with z 0).
    virtual glm::vec3 GetVelocity() const;
    float GetVelocityX() const { return GetVelocity().x; }
    float GetVelocityY() const { return GetVelocity().y; }
    float GetVelocityZ() const { return GetVelocity().z; }
    virtual void SetVelocity(const glm::vec3& velocity);
    void SetVelocity(float x, float y, float z) { SetVelocity(glm::vec3(x, y, z)); }
    void SetVelocity(float x, float y) { SetVelocity(glm::vec3(x, y, 0.0f)); }
    void SetVelocityX(float x);
    void SetVelocityY(float y);
    void SetVelocityZ(float z);
    virtual glm::vec3 GetAngularVelocity() const;
    float GetAngularVelocityX() const { return GetAngularVelocity().x; }
    float GetAngularVelocityY() const { return GetAngularVelocity().y; }
    float GetAngularVelocityZ() const { return GetAngularVelocity().z; }
    // The 2D body's angular velocity.
    virtual void SetAngularVelocity(float angularVelocity);
    // The 3D body's angular velocity only.
    virtual void SetAngularVelocity(const glm::vec3& angularVelocity);
    void SetAngularVelocity(float x, float y, float z) { SetAngularVelocity(glm::vec3(x, y, z)); }
    void SetAngularVelocity(float x, float y) { SetAngularVelocity(glm::vec3(x, y, 0.0f)); }
    void SetAngularVelocityX(float x);
    void SetAngularVelocityY(float y);
    void SetAngularVelocityZ(float z);
    virtual void SetForce(float x, float y, float z);
    virtual void SetTorque(float x, float y, float z);
    virtual void SetExplosionForce(const glm::vec3& position, float radius, float power);
    virtual engine::RigidbodyType2D GetBodyType() const;
    virtual void SetBodyType(engine::RigidbodyType2D type);
    virtual bool GetGravity() const;
    virtual void SetGravity(bool on);
    virtual float GetGravityScale() const;
    virtual void SetGravityScale(float scale);
    virtual bool GetKinematic() const;
    virtual void SetKinematic(bool on);
    // 3D body: simulated means not kinematic; 2D body: its simulated flag; both when both exist.
    virtual bool GetSimulate() const;
    virtual void SetSimulate(bool on);
    void EnableSimulations() { SetSimulate(true); }
    void DisableSimulations() { SetSimulate(false); }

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
        // Kept with its room for the next level; a subscription that does the same takes its own.
        const engine::Scratch<std::vector<T*>, Node> below;
        below->clear();
        Owner().GetComponentsInChildren(*below, true);
        for (T* node : *below) {
            if (node != this) {
                node->Subscribe();
            }
        }
    }
    template <class T = Node>
    void UnsubscribeChildrenOfType() {
        const engine::Scratch<std::vector<T*>, Node> below;
        below->clear();
        Owner().GetComponentsInChildren(*below, true);
        for (T* node : *below) {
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
