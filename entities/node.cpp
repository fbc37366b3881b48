/*
 * Drives an entity's life in the scene and forwards its look, size and physics settings to the
 * engine components beside it. Creating activates the object; disposing deactivates it, takes its
 * audio nodes along and hands a pooled node back. The settings look up their component at the
 * moment of the call, so a node without it ignores a write, and a read yields zero, false or a
 * default value. Pools, state subscriptions and the catalogues behind names are reached through
 * EntityHooks, which must be filled before those paths have an effect. Pausing spreads down the
 * hierarchy through the isPaused flag of each node.
 */
#include "entities/node.h"

#include <stdexcept>
#include <vector>

#include "engine/assets/resources.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/physics/mesh_collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/rigidbody_2d.h"
#include "engine/render/camera.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_filter.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/render_texture.h"
#include "engine/render/skinned_mesh_renderer.h"
#include "engine/render/sprite.h"
#include "engine/render/sprite_renderer.h"
#include "engine/render/texture.h"
#include "engine/render/trail_renderer.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "entities/entity_hooks.h"

namespace Quoriel::Entities {

// Walks the hierarchy with an explicit stack instead of recursion. The owner gets the layer
// whatever its state, but a child that is not active is not pushed, so it and everything below it
// keep their old layer.
void Node::SetLayerRecursive(int layer) {
    std::vector<engine::SceneObject*> stack{&Owner()};
    while (!stack.empty()) {
        engine::SceneObject* o = stack.back();
        stack.pop_back();
        o->SetLayer(layer);
        for (engine::Transform* child : o->GetTransform().Children()) {
            if (child->Object().ActiveInHierarchy()) {
                stack.push_back(&child->Object());
            }
        }
    }
}

// Looks at the direct parent only: a parent object without a Node gives null even if an object
// higher up has one.
Node* Node::GetParent() const {
    engine::Transform* parent = GetTransform().Parent();
    return parent ? parent->Object().GetComponent<Node>() : nullptr;
}

// A null parent detaches the node from its current one.
void Node::SetParent(Node* parent, bool position) {
    GetTransform().SetParent(parent ? &parent->GetTransform() : nullptr, position);
}

void Node::Pause() {
    if (isPaused) {
        return;
    }
    // Set before the walk, because the list below includes this node: its nested Pause() must meet
    // the guard above, or the recursion would not end.
    isPaused = true;
    PauseTweens();
    std::vector<Node*> below;
    Owner().GetComponentsInChildren(below);
    for (Node* node : below) {
        node->Pause();  // this one returns at once
    }
}

// There is no pause count: one Resume() also wakes a descendant that had been paused on its own.
// If this node is not paused it returns before the walk, so paused descendants stay paused.
void Node::Resume() {
    if (!isPaused) {
        return;
    }
    isPaused = false;
    ResumeTweens();
    std::vector<Node*> below;
    Owner().GetComponentsInChildren(below);
    for (Node* node : below) {
        node->Resume();
    }
}

void Node::Subscribe() {
    EntityHooks::subscribe.Call(*this);
}

void Node::Unsubscribe() {
    EntityHooks::unsubscribe.Call(*this);
}

// Does nothing on a node already created. With `action` false the node is activated, but its
// velocity is kept and OnCreate() is not run.
Node& Node::Create(bool action) {
    if (isCreated) {
        return *this;
    }
    // Set ahead of Activate(), so a Create() made while activating returns at once.
    isCreated = true;
    Activate();
    if (action) {
        ResetVelocity();
        OnCreate();
    }
    return *this;
}

// The guard holds only for `action` true. Dispose(false) goes through on a node that was not
// created too: it deactivates it and returns it to its pool, without OnDispose().
void Node::Dispose(bool action) {
    if (!isCreated && action) {
        return;
    }
    // Cleared first, so a nested Dispose(true) on this node stops at the guard instead of
    // returning it to the pool again.
    isCreated = false;
    RemoveAudioNodes();
    Deactivate();
    if (isPooled && pool != nullptr) {
        if (EntityHooks::returnToPool) {
            EntityHooks::returnToPool.Call(*pool, GetPoolIndex());
        } else {
            engine::Log::Error("'{}' cannot go back to its pool: no pools are installed",
                               GetName());
        }
    }
    // Runs last: by now the node is inactive and, if pooled, already handed back.
    if (action) {
        OnDispose();
    }
}

void Node::RemoveAudioNodes() {
    // One list shared by every call, nested ones included (disposing an audio node comes back
    // here): each call appends its nodes past the ones of the calls under way and cuts them off
    // when done, so the list keeps its capacity and disposing allocates nothing once it has grown.
    static std::vector<Node*> below;
    // For example, an outer call has base 0 and end 3. Disposing its node 1 starts a nested call
    // with base 3, which appends from index 3 and cuts back to 3, so entries 0 to 2 are intact
    // when the outer loop goes on.
    const size_t base = below.size();
    Owner().GetComponentsInChildren(below, true);
    const size_t end = below.size();
    for (size_t i = base; i < end; ++i) {
        // Read by index, as a nested call may grow the vector and move its storage, which would
        // invalidate iterators. The check against `this` keeps an audio node from disposing
        // itself.
        Node* node = below[i];
        if (node != this && dynamic_cast<IAudioNode*>(node) != nullptr) {
            node->Dispose(true);
        }
    }
    below.resize(base);
}

void Node::ResetVelocity() {
    SetVelocity(0, 0, 0);
    SetAngularVelocity(0, 0, 0);
}

// Materials, meshes, sprites, textures ---------------------------------------------------------

void Node::SetMaterial(std::string_view name) {
    // Call() gives an empty optional when the slot has no callback, so this check must come before
    // the dereference below. An exception for an unknown name passes on to the caller, unlike in
    // SetMesh().
    if (!EntityHooks::materialByName) {
        engine::Log::Warning("SetMaterial({}) on '{}': no materials catalogue is installed", name,
                             GetName());
        return;
    }
    SetMaterial(*EntityHooks::materialByName.Call(name));
}

// Reaches sprite renderers and UI images; a mesh renderer keeps its material.
void Node::SetMaterial(engine::Material* material) {
    if (auto* sprite = GetComponent<engine::SpriteRenderer>()) {
        sprite->SetSharedMaterial(material);
    }
    if (auto* image = GetComponent<engine::Image>()) {
        image->SetMaterial(material);
    }
}

// Failures do not leave this method: the missing catalogue is thrown into the same handler as an
// unknown name, which logs the reason, empties the filter and disables the collider, so the
// previous mesh is neither drawn nor collided with.
void Node::SetMesh(std::string_view name) {
    auto* filter = GetComponent<engine::MeshFilter>();
    auto* collider = GetComponent<engine::MeshCollider>();
    try {
        if (!EntityHooks::meshByName) {
            throw std::runtime_error("no meshes catalogue is installed");
        }
        engine::Mesh* mesh = *EntityHooks::meshByName.Call(name);
        if (filter != nullptr) {
            filter->SetSharedMesh(mesh);
        }
        if (collider != nullptr) {
            const auto indices = mesh->Indices();
            // Copied into a vector of uint32_t to hand to the collider.
            std::vector<uint32_t> triangles(indices.begin(), indices.end());
            collider->SetMesh(mesh->Vertices(), triangles);
        }
    } catch (const std::exception& e) {
        engine::Log::Warning("SetMesh({}) on '{}': {}", name, GetName(), e.what());
        if (filter != nullptr) {
            filter->SetSharedMesh(nullptr);
        }
        if (collider != nullptr) {
            collider->SetEnabled(false);
        }
    }
}

// A null sprite, or one named "white-square", means no change: the sprite now shown stays.
void Node::SetSprite(engine::Sprite* sprite) {
    if (sprite == nullptr || sprite->Name() == "white-square") {
        return;
    }
    if (auto* renderer = GetComponent<engine::SpriteRenderer>()) {
        renderer->SetSprite(sprite);
    }
    if (auto* image = GetComponent<engine::Image>()) {
        image->SetOverrideSprite(sprite);
        // Only a Simple image is resized to its sprite; other image types keep the size they were
        // given.
        if (image->GetImageType() == engine::Image::ImageType::Simple) {
            image->SetNativeSize();
        }
    }
}

void Node::SetSprite(std::string_view path) {
    SetSprite(engine::Resources::Load<engine::Sprite>(path));
}

// Unlike SetSprite(), a null texture is passed on to the material.
void Node::SetTexture(engine::Texture* texture) {
    if (auto* renderer = GetComponent<engine::MeshRenderer>()) {
        if (engine::Material* material = renderer->GetMaterial()) {
            material->SetTexture("_BaseMap", texture);
        }
    }
    if (auto* renderer = GetComponent<engine::SkinnedMeshRenderer>()) {
        if (engine::Material* material = renderer->GetMaterial()) {
            material->SetTexture("_BaseMap", texture);
        }
    }
}

void Node::SetTexture(std::string_view path) {
    SetTexture(engine::Resources::Load<engine::Texture>(path));
}

// Camera, shadows, visibility, trails ----------------------------------------------------------

void Node::SetField(float value) {
    if (auto* camera = GetComponent<engine::Camera>()) {
        camera->SetFieldOfView(value);
    }
}
float Node::GetField() const {
    auto* camera = GetComponent<engine::Camera>();
    return camera != nullptr ? camera->FieldOfView() : 0.0f;
}
void Node::SetRenderTexture(engine::RenderTexture* texture) {
    if (auto* camera = GetComponent<engine::Camera>()) {
        camera->SetTargetTexture(texture);
    }
}

void Node::EnableShadow() {
    if (auto* renderer = GetComponent<engine::MeshRenderer>()) {
        renderer->SetShadowCastingMode(engine::ShadowCastingMode::On);
    }
}
void Node::DisableShadow() {
    if (auto* renderer = GetComponent<engine::MeshRenderer>()) {
        renderer->SetShadowCastingMode(engine::ShadowCastingMode::Off);
    }
}
// Switches the mesh renderer alone; the object stays active, so its other components are not
// switched off.
void Node::SetVisible(bool visible) {
    if (auto* renderer = GetComponent<engine::MeshRenderer>()) {
        renderer->SetEnabled(visible);
    }
}

void Node::EnableTrail(bool clear) {
    if (auto* trail = GetComponent<engine::TrailRenderer>()) {
        trail->SetEnabled(true);
        // Drops the points left from before, so the trail starts afresh.
        if (clear) {
            trail->Clear();
        }
    }
}
void Node::DisableTrail() {
    if (auto* trail = GetComponent<engine::TrailRenderer>()) {
        trail->SetEnabled(false);
    }
}
void Node::ClearTrail() {
    if (auto* trail = GetComponent<engine::TrailRenderer>()) {
        trail->Clear();
    }
}

// Size -------------------------------------------------------------------------------------------

glm::vec3 Node::GetSize() const {
    auto* renderer = GetComponent<engine::MeshRenderer>();
    return renderer != nullptr ? renderer->GetBounds().Size() : glm::vec3(0.0f);
}

// A sprite renderer takes precedence: with no sprite in it the answer is 0, and the rect is not
// consulted. The width is that of the sprite's own bounds, not the renderer's Size() that
// SetSize() writes.
float Node::GetWidth() const {
    if (auto* renderer = GetComponent<engine::SpriteRenderer>()) {
        engine::Sprite* sprite = renderer->GetSprite();
        return sprite ? sprite->GetBounds().Size().x : 0.0f;
    }
    if (auto* rect = GetComponent<engine::RectTransform>()) {
        return rect->GetRect().width;
    }
    return 0.0f;
}

float Node::GetHeight() const {
    if (auto* renderer = GetComponent<engine::SpriteRenderer>()) {
        engine::Sprite* sprite = renderer->GetSprite();
        return sprite ? sprite->GetBounds().Size().y : 0.0f;
    }
    if (auto* rect = GetComponent<engine::RectTransform>()) {
        return rect->GetRect().height;
    }
    return 0.0f;
}

// Writes to one target only, the sprite renderer before the rect, in the same precedence as the
// getters.
void Node::SetSize(float width, float height) {
    if (auto* renderer = GetComponent<engine::SpriteRenderer>()) {
        renderer->SetSize({width, height});
    } else if (auto* rect = GetComponent<engine::RectTransform>()) {
        rect->SetSizeDelta({width, height});
    }
}

// The other axis is read back and written unchanged, since the component takes both at once.
void Node::SetWidth(float width) {
    if (auto* renderer = GetComponent<engine::SpriteRenderer>()) {
        renderer->SetSize({width, renderer->Size().y});
    } else if (auto* rect = GetComponent<engine::RectTransform>()) {
        rect->SetSizeDelta({width, rect->SizeDelta().y});
    }
}

void Node::SetHeight(float height) {
    if (auto* renderer = GetComponent<engine::SpriteRenderer>()) {
        renderer->SetSize({renderer->Size().x, height});
    } else if (auto* rect = GetComponent<engine::RectTransform>()) {
        rect->SetSizeDelta({rect->SizeDelta().x, height});
    }
}

// Bodies -----------------------------------------------------------------------------------------

glm::vec3 Node::GetVelocity() const {
    if (auto* body = GetComponent<engine::Rigidbody>()) {
        return body->Velocity();
    }
    if (auto* body = GetComponent<engine::Rigidbody2D>()) {
        return {body->Velocity(), 0.0f};
    }
    return glm::vec3(0.0f);
}

// The two body kinds are written independently, and a 2D body drops z.
void Node::SetVelocity(const glm::vec3& velocity) {
    if (auto* body = GetComponent<engine::Rigidbody>()) {
        body->SetVelocity(velocity);
    }
    if (auto* body = GetComponent<engine::Rigidbody2D>()) {
        body->SetVelocity({velocity.x, velocity.y});
    }
}

// Reads, changes one axis and writes back. A 2D body moving at (3, 4) reads as (3, 4, 0); with x =
// 7 it becomes (7, 4, 0) and is stored as (7, 4).
void Node::SetVelocityX(float x) {
    glm::vec3 v = GetVelocity();
    v.x = x;
    SetVelocity(v);
}
void Node::SetVelocityY(float y) {
    glm::vec3 v = GetVelocity();
    v.y = y;
    SetVelocity(v);
}
// On a 2D body the z is dropped on writing, so its velocity stays as it was.
void Node::SetVelocityZ(float z) {
    glm::vec3 v = GetVelocity();
    v.z = z;
    SetVelocity(v);
}

glm::vec3 Node::GetAngularVelocity() const {
    if (auto* body = GetComponent<engine::Rigidbody>()) {
        return body->AngularVelocity();
    }
    if (auto* body = GetComponent<engine::Rigidbody2D>()) {
        // The one-float glm::vec3 constructor fills all three components: a spin of 90 reads as
        // (90, 90, 90).
        return glm::vec3(body->AngularVelocity());
    }
    return glm::vec3(0.0f);
}

// The argument type picks the body: a float turns the 2D body, a vector the 3D one.
void Node::SetAngularVelocity(float angularVelocity) {
    if (auto* body = GetComponent<engine::Rigidbody2D>()) {
        body->SetAngularVelocity(angularVelocity);
    }
}

void Node::SetAngularVelocity(const glm::vec3& angularVelocity) {
    if (auto* body = GetComponent<engine::Rigidbody>()) {
        body->SetAngularVelocity(angularVelocity);
    }
}

namespace {
// Reads the 3D body alone, the same one the vector overload writes, so the per-axis setters below
// keep the other two axes. Without that body they change nothing.
glm::vec3 BodyAngularVelocity(const Node& node) {
    auto* body = node.GetComponent<engine::Rigidbody>();
    return body ? body->AngularVelocity() : glm::vec3(0.0f);
}
}  // namespace

void Node::SetAngularVelocityX(float x) {
    glm::vec3 w = BodyAngularVelocity(*this);
    w.x = x;
    SetAngularVelocity(w);
}
void Node::SetAngularVelocityY(float y) {
    glm::vec3 w = BodyAngularVelocity(*this);
    w.y = y;
    SetAngularVelocity(w);
}
void Node::SetAngularVelocityZ(float z) {
    glm::vec3 w = BodyAngularVelocity(*this);
    w.z = z;
    SetAngularVelocity(w);
}

// Adds to the forces on the 3D body rather than replacing them; a 2D body is not affected.
void Node::SetForce(float x, float y, float z) {
    if (auto* body = GetComponent<engine::Rigidbody>()) {
        body->AddForce({x, y, z});
    }
}
void Node::SetTorque(float x, float y, float z) {
    if (auto* body = GetComponent<engine::Rigidbody>()) {
        body->AddTorque({x, y, z});
    }
}
void Node::SetExplosionForce(const glm::vec3& position, float radius, float power) {
    if (auto* body = GetComponent<engine::Rigidbody>()) {
        // The engine takes the power first, so the arguments change order here.
        body->AddExplosionForce(power, position, radius);
    }
}

// Without a 2D body the result is the enumerator of value zero, which a caller cannot tell from a
// real body of that type.
engine::RigidbodyType2D Node::GetBodyType() const {
    auto* body = GetComponent<engine::Rigidbody2D>();
    return body != nullptr ? body->BodyType() : engine::RigidbodyType2D{};
}
void Node::SetBodyType(engine::RigidbodyType2D type) {
    if (auto* body = GetComponent<engine::Rigidbody2D>()) {
        body->SetBodyType(type);
    }
}
bool Node::GetGravity() const {
    auto* body = GetComponent<engine::Rigidbody>();
    return body != nullptr && body->UseGravity();
}
void Node::SetGravity(bool on) {
    if (auto* body = GetComponent<engine::Rigidbody>()) {
        body->SetUseGravity(on);
    }
}
float Node::GetGravityScale() const {
    auto* body = GetComponent<engine::Rigidbody2D>();
    return body != nullptr ? body->GravityScale() : 0.0f;
}
void Node::SetGravityScale(float scale) {
    if (auto* body = GetComponent<engine::Rigidbody2D>()) {
        body->SetGravityScale(scale);
    }
}
bool Node::GetKinematic() const {
    auto* body = GetComponent<engine::Rigidbody>();
    return body != nullptr && body->IsKinematic();
}
void Node::SetKinematic(bool on) {
    if (auto* body = GetComponent<engine::Rigidbody>()) {
        body->SetKinematic(on);
    }
}
// For a 3D body, simulated means not kinematic, so this is the inverse of GetKinematic() there; a
// 2D body has a flag of its own.
bool Node::GetSimulate() const {
    if (auto* body = GetComponent<engine::Rigidbody>()) {
        return !body->IsKinematic();
    }
    if (auto* body = GetComponent<engine::Rigidbody2D>()) {
        return body->Simulated();
    }
    return false;
}
// Shares the kinematic flag with SetKinematic() on a 3D body: SetSimulate(true) undoes an earlier
// SetKinematic(true).
void Node::SetSimulate(bool on) {
    if (auto* body = GetComponent<engine::Rigidbody>()) {
        body->SetKinematic(!on);
    }
    if (auto* body = GetComponent<engine::Rigidbody2D>()) {
        body->SetSimulated(on);
    }
}

void Node::OnEnabled() {
    Tweener::OnEnabled();
    // Only this node's flag is cleared, without Resume() and its walk over the descendants. A node
    // disabled while paused thus comes back able to take a new Pause(), which would otherwise
    // return at its guard.
    isPaused = false;
}

}  // namespace Quoriel::Entities
