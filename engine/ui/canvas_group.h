#pragma once

#include "engine/core/component.h"

namespace engine {

// Settings for a whole UI subtree: an alpha that multiplies down the tree, whether the pointer
// may act on what is below (interactable) and whether it finds it at all (blocks raycasts).
// A non-interactable subtree still stops the pointer: what lies under it is not reached.
class CanvasGroup final : public Component {
    FLOSS_OBJECT(CanvasGroup, Component, "Engine.UI.CanvasGroup")

public:
    CanvasGroup() = default;

    float Alpha() const { return alpha_; }
    void SetAlpha(float alpha);
    bool Interactable() const { return interactable_; }
    void SetInteractable(bool on) { interactable_ = on; }
    bool BlocksRaycasts() const { return blocksRaycasts_; }
    void SetBlocksRaycasts(bool on) { blocksRaycasts_ = on; }
    // Stops the groups above this one from applying below it.
    bool IgnoreParentGroups() const { return ignoreParentGroups_; }
    void SetIgnoreParentGroups(bool on) { ignoreParentGroups_ = on; }

    // What the enabled groups on `object` and above it add up to.
    struct Effect {
        float alpha = 1;
        bool blocksRaycasts = true;
        bool interactable = true;
    };
    static Effect Evaluate(const SceneObject& object);
    // Applies the groups on one object to the effect coming down from above it.
    static Effect Apply(const SceneObject& object, Effect fromAbove);

    void VisitFields(FieldVisitor& v) override;

private:
    float alpha_ = 1;
    bool interactable_ = true;
    bool blocksRaycasts_ = true;
    bool ignoreParentGroups_ = false;
};

}  // namespace engine
