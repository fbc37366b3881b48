#pragma once

#include <glm/mat3x3.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "engine/core/component.h"
#include "engine/core/scene_object.h"
#include "engine/ui/rect.h"

namespace engine {

// The placement of a UI object inside its parent's rectangle. The anchors are fractions of the
// parent's rectangle (equal anchors pin a point, different ones stretch with the parent); the
// pivot is the point of this rectangle that the anchored position places, relative to the
// anchors' reference point; the size delta is how much bigger the rectangle is than the space
// between its anchors.
//
// The object's Transform keeps its rotation and scale, applied around the pivot; its local
// position is not used for UI objects (the anchored position takes its place). The parent's
// rectangle is that of the nearest ancestor with a RectTransform, or the canvas for the canvas's
// children; objects in between without one pass their parent's rectangle through.
class RectTransform final : public Component {
    FLOSS_OBJECT(RectTransform, Component, "Engine.UI.RectTransform")

public:
    RectTransform() = default;

    const glm::vec2& AnchorMin() const { return anchorMin_; }
    const glm::vec2& AnchorMax() const { return anchorMax_; }
    const glm::vec2& Pivot() const { return pivot_; }
    const glm::vec3& AnchoredPosition() const { return anchoredPosition_; }
    const glm::vec2& SizeDelta() const { return sizeDelta_; }
    void SetAnchorMin(const glm::vec2& v) { anchorMin_ = v; }
    void SetAnchorMax(const glm::vec2& v) { anchorMax_ = v; }
    void SetAnchors(const glm::vec2& min, const glm::vec2& max) {
        anchorMin_ = min;
        anchorMax_ = max;
    }
    void SetPivot(const glm::vec2& v) { pivot_ = v; }
    void SetAnchoredPosition(const glm::vec3& v) { anchoredPosition_ = v; }
    // Keeps z.
    void SetAnchoredPosition(const glm::vec2& v) {
        anchoredPosition_ = {v.x, v.y, anchoredPosition_.z};
    }
    void SetSizeDelta(const glm::vec2& v) { sizeDelta_ = v; }

    // The lower-left and upper-right corners relative to the lower-left and upper-right anchors.
    // Setting one moves that corner only: the opposite corner stays where it is.
    glm::vec2 OffsetMin() const;
    glm::vec2 OffsetMax() const;
    void SetOffsetMin(const glm::vec2& v);
    void SetOffsetMax(const glm::vec2& v);

    // This rectangle in its own space (origin at the pivot), from its parent's rectangle now.
    Rect GetRect() const;
    // The same rectangle in its parent's rectangle space (before rotation and scale).
    Rect GetRectInParent() const;

    // Layout against a given parent rectangle (in the parent's own space).
    Rect ComputeRect(const Rect& parentRect) const;
    glm::vec2 ComputePivotPosition(const Rect& parentRect) const;
    // Own space to parent space: the pivot's place, then the transform's rotation and scale.
    glm::mat3 ComputeLocalMatrix(const Rect& parentRect) const;

    // The rectangle its parent gives to `object`'s children, in the parent's own space, computed
    // now: a RectTransform's rect, the canvas rect for a root canvas, an empty rect outside any
    // canvas.
    static Rect ChildSpaceOf(const SceneObject* object);

    // Results of the last layout pass of the canvas (UICanvas::UpdateLayout).
    const glm::mat3& ScreenMatrix() const { return screenMatrix_; }  // own space to pixels
    const Rect& LayoutRect() const { return layoutRect_; }           // own space
    // Corners on screen: lower left, upper left, upper right, lower right.
    void ScreenCorners(glm::vec2 (&corners)[4]) const;
    // The smallest axis-aligned rectangle holding the corners.
    Rect ScreenRect() const;

    void VisitFields(FieldVisitor& v) override;

private:
    friend class UICanvas;

    glm::vec2 anchorMin_{0.5f, 0.5f};
    glm::vec2 anchorMax_{0.5f, 0.5f};
    glm::vec2 pivot_{0.5f, 0.5f};
    glm::vec3 anchoredPosition_{0.0f};
    glm::vec2 sizeDelta_{100.0f, 100.0f};

    glm::mat3 screenMatrix_{1.0f};
    Rect layoutRect_;
};

// The object's parent, or nullptr for a root.
inline SceneObject* ParentObject(const SceneObject& object) {
    const Transform* parent = object.GetTransform().Parent();
    return parent != nullptr ? &parent->Object() : nullptr;
}

// Corners and bounds of a rectangle under a 2D affine matrix.
void TransformCorners(const glm::mat3& m, const Rect& r, glm::vec2 (&corners)[4]);
Rect TransformBounds(const glm::mat3& m, const Rect& r);

}  // namespace engine
