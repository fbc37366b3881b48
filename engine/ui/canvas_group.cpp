/*
 * Works out how canvas groups combine along the parent chain. Evaluate climbs to the root, then
 * Apply folds in each object's groups on the way back down, multiplying alphas and combining the
 * two flags with a logical and.
 */
#include "engine/ui/canvas_group.h"

#include <algorithm>

#include "engine/core/fields.h"
#include "engine/core/scene_object.h"
#include "engine/ui/rect_transform.h"

namespace engine {

void CanvasGroup::SetAlpha(float alpha) {
    alpha_ = std::clamp(alpha, 0.0f, 1.0f);
}

CanvasGroup::Effect CanvasGroup::Apply(const SceneObject& object, Effect fromAbove) {
    Effect e = fromAbove;
    for (size_t i = 0; i < object.ComponentCount(); ++i) {
        const auto* group = dynamic_cast<const CanvasGroup*>(object.ComponentAt(i));
        if (group == nullptr || !group->IsActiveAndEnabled()) {
            continue;
        }
        // Also drops the effect of groups earlier on the same object. With 0.5 from above and an
        // own alpha of 0.8, the result is 0.8 instead of 0.4.
        if (group->ignoreParentGroups_) {
            e = Effect{};
        }
        e.alpha *= group->alpha_;
        e.blocksRaycasts = e.blocksRaycasts && group->blocksRaycasts_;
        e.interactable = e.interactable && group->interactable_;
    }
    return e;
}

CanvasGroup::Effect CanvasGroup::Evaluate(const SceneObject& object) {
    // Outermost first, so that a group ignoring its parents resets what came before it.
    const SceneObject* parent = ParentObject(object);
    return Apply(object, parent != nullptr ? Evaluate(*parent) : Effect{});
}

void CanvasGroup::VisitFields(FieldVisitor& v) {
    Super::VisitFields(v);
    Field(v, "alpha", alpha_);
    Field(v, "interactable", interactable_);
    Field(v, "blocksRaycasts", blocksRaycasts_);
    Field(v, "ignoreParentGroups", ignoreParentGroups_);
}

}  // namespace engine
