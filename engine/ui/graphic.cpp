/*
 * Holds what UI graphics share: a material, a link to their canvas and pointer hit testing. Hits
 * are tested in local space by undoing the screen matrix, so rotated graphics are matched by their
 * real shape, not their screen bounds.
 */
#include "engine/ui/graphic.h"

#include <cmath>
#include <glm/mat3x3.hpp>

#include "engine/core/fields.h"
#include "engine/core/scene_object.h"
#include "engine/render/asset_fields.h"
#include "engine/render/material.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_canvas.h"

namespace engine {

Material* Graphic::GetMaterial() const {
    return material_.Get();
}

void Graphic::SetMaterial(Material* material) {
    material_ = material;
}

RectTransform* Graphic::GetRectTransform() const {
    return GetComponent<RectTransform>();
}

UICanvas* Graphic::Canvas() const {
    return dynamic_cast<UICanvas*>(Object::Resolve(canvas_));
}

Rect Graphic::ScreenRect() const {
    return TransformBounds(screenMatrix_, layoutRect_);
}

bool Graphic::ScreenToLocal(glm::vec2 screen, glm::vec2& local) const {
    const float det =
        screenMatrix_[0].x * screenMatrix_[1].y - screenMatrix_[1].x * screenMatrix_[0].y;
    // A matrix squashed flat, such as one with a zero scale, has no inverse; `local` is then left
    // untouched.
    if (!std::isfinite(det) || std::abs(det) < 1e-12f) {
        return false;
    }
    local = glm::vec2(glm::inverse(screenMatrix_) * glm::vec3(screen, 1.0f));
    return true;
}

bool Graphic::Raycast(glm::vec2 screen) const {
    // The cheap refusals come first, so the matrix is inverted only for graphics that can be hit.
    if (!raycastTarget_ || !groupBlocks_ || !IsActiveAndEnabled() || canvas_.IsNull()) {
        return false;
    }
    glm::vec2 local;
    return ScreenToLocal(screen, local) && layoutRect_.Contains(local);
}

void Graphic::VisitFields(FieldVisitor& v) {
    Super::VisitFields(v);
    Field(v, "color", color_);
    Field(v, "raycastTarget", raycastTarget_);
    AssetField(v, "material", material_);
}

}  // namespace engine
