/*
 * Implements a node's life cycle and the operations that reach down its subtree. Create is guarded
 * by isCreated, Pause and Resume by isPaused, and each sets its flag before doing further work, so
 * a repeated call on the same node returns at once.
 */
#include "framework/entities/node.h"

#include <vector>

#include "engine/core/scene_object.h"
#include "frame/subscribe_to_state_attribute.h"
#include "framework/pool.h"

namespace Quoriel::Entities {

// Walks the tree with its own stack instead of recursion. This object gets the layer even when
// inactive; an inactive child is skipped together with all that lies below it.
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

// Looks one level up only: a parent without a Node gives null, even if a higher ancestor has one.
Node* Node::GetParent() const {
    engine::Transform* parent = GetTransform().Parent();
    return parent ? parent->Object().GetComponent<Node>() : nullptr;
}

void Node::SetParent(Node* parent, bool position) {
    GetTransform().SetParent(parent ? &parent->GetTransform() : nullptr, position);
}

void Node::Pause() {
    if (isPaused) {
        return;
    }
    isPaused = true;
    PauseTweens();
    std::vector<Node*> below;
    Owner().GetComponentsInChildren(below);
    for (Node* node : below) {
        node->Pause();  // this one returns at once
    }
}

// Also resumes descendants that were paused on their own, but does nothing if this node itself is
// not paused.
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
    Attributes::SubscribeToGlobalStateAttribute::Subscribe(*this);
    Attributes::SubscribeToUIStateAttribute::Subscribe(*this);
}

void Node::Unsubscribe() {
    Attributes::SubscribeToGlobalStateAttribute::Unsubscribe(*this);
    Attributes::SubscribeToUIStateAttribute::Unsubscribe(*this);
}

Node& Node::Create(bool action) {
    if (isCreated) {
        return *this;
    }
    isCreated = true;
    Activate();
    if (action) {
        ResetVelocity();
        OnCreate();
    }
    return *this;
}

void Node::Dispose(bool action) {
    // Dispose(false) passes this check, so it deactivates even a node that was never created.
    if (!isCreated && action) {
        return;
    }
    isCreated = false;
    RemoveAudioNodes();
    Deactivate();
    if (isPooled && pool != nullptr) {
        pool->Dispose(GetPoolIndex());
    }
    if (action) {
        OnDispose();
    }
}

void Node::RemoveAudioNodes() {
    std::vector<Node*> below;
    Owner().GetComponentsInChildren(below, true);
    for (Node* node : below) {
        // The list includes this node, which must be left out because Dispose is what calls this
        // method.
        if (node != this && dynamic_cast<IAudioNode*>(node) != nullptr) {
            node->Dispose(true);
        }
    }
}

void Node::ResetVelocity() {}

void Node::OnEnabled() {
    Tweener::OnEnabled();
    isPaused = false;
}

}  // namespace Quoriel::Entities
