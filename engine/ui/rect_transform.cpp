/*
 * Turns anchors, pivot, anchored position and size delta into rectangles and 2D matrices. A
 * rectangle's own space has its origin at the pivot; ComputePivotPosition places that origin in
 * the parent's space and ComputeLocalMatrix adds rotation and scale. GetRect works recursively
 * from the ancestors' current values, whereas the screen functions use the stored layout matrix
 * and rectangle.
 */
#include "engine/ui/rect_transform.h"

#include <algorithm>
#include <glm/gtc/quaternion.hpp>
#include <glm/mat3x3.hpp>

#include "engine/core/fields.h"
#include "engine/core/scene_object.h"
#include "engine/ui/ui_canvas.h"

namespace engine {

glm::vec2 RectTransform::OffsetMin() const {
    // With a size delta of 100, a pivot of 0.5 and an anchored position of 10, the offsets are -40
    // and 60.
    return glm::vec2(anchoredPosition_) - sizeDelta_ * pivot_;
}

glm::vec2 RectTransform::OffsetMax() const {
    return glm::vec2(anchoredPosition_) + sizeDelta_ * (glm::vec2(1.0f) - pivot_);
}

void RectTransform::SetOffsetMin(const glm::vec2& v) {
    const glm::vec2 change = v - OffsetMin();
    sizeDelta_ -= change;
    // Moving the position by this share keeps the opposite edge still. Raising the minimum from
    // -40 to -20 at pivot 0.5 gives size delta 80 and position 20, so the maximum stays 60.
    const glm::vec2 moved = change * (glm::vec2(1.0f) - pivot_);
    anchoredPosition_.x += moved.x;
    anchoredPosition_.y += moved.y;
}

void RectTransform::SetOffsetMax(const glm::vec2& v) {
    const glm::vec2 change = v - OffsetMax();
    sizeDelta_ += change;
    // The mirror case: the position moves by the pivot's share, so the lower edge stays put.
    const glm::vec2 moved = change * pivot_;
    anchoredPosition_.x += moved.x;
    anchoredPosition_.y += moved.y;
}

Rect RectTransform::ComputeRect(const Rect& parentRect) const {
    // A parent 800 wide with anchors 0.25 and 0.75 and a size delta of -40 gives 400 - 40 = 360.
    // At pivot 0.5 that spans -180 to 180.
    const glm::vec2 size = parentRect.Size() * (anchorMax_ - anchorMin_) + sizeDelta_;
    return {-pivot_.x * size.x, -pivot_.y * size.y, size.x, size.y};
}

glm::vec2 RectTransform::ComputePivotPosition(const Rect& parentRect) const {
    const glm::vec2 reference = anchorMin_ + pivot_ * (anchorMax_ - anchorMin_);
    return parentRect.Min() + parentRect.Size() * reference + glm::vec2(anchoredPosition_);
}

glm::mat3 RectTransform::ComputeLocalMatrix(const Rect& parentRect) const {
    const Transform& t = GetTransform();
    // The rotation as it turns the rectangle's plane; for the usual rotation about Z this is
    // exact, other axes foreshorten the rectangle.
    const glm::mat3 rotation = glm::mat3_cast(t.LocalRotation());
    const glm::vec3 scale = t.LocalScale();
    const glm::vec2 p = ComputePivotPosition(parentRect);
    glm::mat3 m(1.0f);
    m[0] = glm::vec3(rotation[0].x * scale.x, rotation[0].y * scale.x, 0.0f);
    m[1] = glm::vec3(rotation[1].x * scale.y, rotation[1].y * scale.y, 0.0f);
    // The translation comes from the anchors and anchored position; the transform's local position
    // is not read here.
    m[2] = glm::vec3(p.x, p.y, 1.0f);
    return m;
}

Rect RectTransform::GetRect() const {
    // A root canvas takes its size from the canvas, so its own anchors and size delta have no
    // effect.
    if (const UICanvas* canvas = UICanvas::RootCanvasOn(Owner())) {
        return canvas->CanvasRect();
    }
    return ComputeRect(ChildSpaceOf(ParentObject(Owner())));
}

Rect RectTransform::GetRectInParent() const {
    if (const UICanvas* canvas = UICanvas::RootCanvasOn(Owner())) {
        return canvas->CanvasRect();
    }
    const Rect parent = ChildSpaceOf(ParentObject(Owner()));
    const Rect own = ComputeRect(parent);
    const glm::vec2 p = ComputePivotPosition(parent);
    // Only shifted by the pivot position; rotation and scale are not applied.
    return {own.x + p.x, own.y + p.y, own.width, own.height};
}

Rect RectTransform::ChildSpaceOf(const SceneObject* object) {
    for (const SceneObject* o = object; o != nullptr; o = ParentObject(*o)) {
        if (const UICanvas* canvas = UICanvas::RootCanvasOn(*o)) {
            return canvas->CanvasRect();
        }
        if (const auto* rt = o->GetComponent<RectTransform>()) {
            return rt->GetRect();
        }
    }
    // With no canvas or RectTransform above, the parent size is zero and a child's size is just
    // its size delta.
    return {};
}

void RectTransform::ScreenCorners(glm::vec2 (&corners)[4]) const {
    TransformCorners(screenMatrix_, layoutRect_, corners);
}

Rect RectTransform::ScreenRect() const {
    return TransformBounds(screenMatrix_, layoutRect_);
}

void RectTransform::VisitFields(FieldVisitor& v) {
    Super::VisitFields(v);
    Field(v, "anchorMin", anchorMin_);
    Field(v, "anchorMax", anchorMax_);
    Field(v, "pivot", pivot_);
    Field(v, "anchoredPosition", anchoredPosition_);
    Field(v, "sizeDelta", sizeDelta_);
}

void TransformCorners(const glm::mat3& m, const Rect& r, glm::vec2 (&corners)[4]) {
    const glm::vec2 min = r.Min();
    const glm::vec2 max = r.Max();
    const glm::vec2 local[4] = {{min.x, min.y}, {min.x, max.y}, {max.x, max.y}, {max.x, min.y}};
    for (int i = 0; i < 4; ++i) {
        // The third coordinate of 1 makes the matrix's translation apply.
        corners[i] = glm::vec2(m * glm::vec3(local[i], 1.0f));
    }
}

Rect TransformBounds(const glm::mat3& m, const Rect& r) {
    glm::vec2 corners[4];
    TransformCorners(m, r, corners);
    // Starting from a real corner, not zero, keeps the origin out of the bounds.
    glm::vec2 lo = corners[0];
    glm::vec2 hi = corners[0];
    for (const glm::vec2& c : corners) {
        lo = glm::min(lo, c);
        hi = glm::max(hi, c);
    }
    return Rect::FromMinMax(lo, hi);
}

}  // namespace engine
