#pragma once

#include <glm/mat3x3.hpp>
#include <glm/vec2.hpp>

#include "engine/core/color.h"
#include "engine/core/component.h"
#include "engine/ui/rect.h"

namespace engine {

class Material;
class RectTransform;
class UICanvas;

// Base of everything a canvas draws: a colour, an optional material, and whether the pointer
// finds it (raycast target). Its rectangle is its object's RectTransform (or, without one, the
// rectangle its parent passes through).
class Graphic : public Component {
    FLOSS_OBJECT(Graphic, Component, "Engine.UI.Graphic")

public:
    const Color& GetColor() const { return color_; }
    void SetColor(const Color& color) { color_ = color; }
    bool RaycastTarget() const { return raycastTarget_; }
    void SetRaycastTarget(bool on) { raycastTarget_ = on; }
    // Null draws with the canvas's default material.
    Material* GetMaterial() const;
    void SetMaterial(Material* material);

    RectTransform* GetRectTransform() const;

    // Results of the last layout pass of its canvas (UICanvas::UpdateLayout).
    UICanvas* Canvas() const;
    const glm::mat3& ScreenMatrix() const { return screenMatrix_; }  // own space to pixels
    const Rect& LayoutRect() const { return layoutRect_; }           // own space
    Rect ScreenRect() const;
    // Alpha of the canvas groups above it multiplied together; the colour's alpha not included.
    float GroupAlpha() const { return groupAlpha_; }
    // Whether the canvas groups above it let the pointer find it / act on it.
    bool GroupBlocksRaycasts() const { return groupBlocks_; }
    bool GroupInteractable() const { return groupInteractable_; }

    // Whether the pointer at `screen` (pixels) finds this graphic, by the last layout: a raycast
    // target whose rectangle holds the point, under canvas groups that block raycasts.
    bool Raycast(glm::vec2 screen) const;
    // The point in this graphic's own space; false when its matrix is degenerate (scale 0).
    bool ScreenToLocal(glm::vec2 screen, glm::vec2& local) const;

    void VisitFields(FieldVisitor& v) override;

protected:
    Graphic() = default;

private:
    friend class UICanvas;

    Color color_ = Color::White();
    bool raycastTarget_ = true;
    Weak<Material> material_;

    ObjectId canvas_;
    glm::mat3 screenMatrix_{1.0f};
    Rect layoutRect_;
    float groupAlpha_ = 1;
    bool groupBlocks_ = true;
    bool groupInteractable_ = true;
};

}  // namespace engine
