#pragma once

#include <glm/mat3x3.hpp>
#include <glm/vec2.hpp>
#include <vector>

#include "engine/core/component.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/rect.h"

namespace engine {

class Graphic;

// The root of a UI tree: a rectangle the size of the screen, in canvas units. The units follow
// the reference resolution: the canvas scales it to the screen by matching the width (0), the
// height (1) or a blend in between; or, expanding, by whichever keeps the whole reference on the
// screen (a narrower screen gets a taller canvas, a wider one a wider canvas), so that a layout
// made inside the reference stays on every screen; or, shrinking, by whichever fills the screen
// with part of the reference. A canvas inside another canvas is laid out as a plain rectangle of
// the outer one.
//
// Screen-space canvases are drawn on top of the scene by their world camera (kept here as a
// plain reference). Canvases draw in ascending sorting order (ties: the one enabled first
// first); within one, later siblings and children draw over earlier ones.
class UICanvas final : public Component {
    FLOSS_OBJECT(UICanvas, Component, "Engine.UI.Canvas")

public:
    static constexpr glm::vec2 kDefaultReferenceResolution{1080.0f, 1920.0f};

    enum class ScreenMatchMode : int32_t { MatchWidthOrHeight = 0, Expand = 1, Shrink = 2 };

    UICanvas() = default;
    ~UICanvas() override;

    // The size in pixels of the screen every canvas fills (engine::Screen, which the window
    // backend sets).
    static glm::vec2 ScreenSize();
    static void SetScreenSize(glm::vec2 pixels);

    const glm::vec2& ReferenceResolution() const { return referenceResolution_; }
    void SetReferenceResolution(const glm::vec2& r) { referenceResolution_ = r; }
    // The reference a screen wider than tall scales by, when set (both sides above 0): a
    // portrait reference would shrink a landscape screen's UI to fit its height.
    const glm::vec2& LandscapeReferenceResolution() const { return landscapeReference_; }
    void SetLandscapeReferenceResolution(const glm::vec2& r) { landscapeReference_ = r; }
    // The reference the current screen scales by.
    glm::vec2 ActiveReferenceResolution() const;
    float MatchWidthOrHeight() const { return matchWidthOrHeight_; }
    void SetMatchWidthOrHeight(float match);
    ScreenMatchMode GetScreenMatchMode() const { return screenMatchMode_; }
    void SetScreenMatchMode(ScreenMatchMode mode) { screenMatchMode_ = mode; }
    int SortingOrder() const { return sortingOrder_; }
    void SetSortingOrder(int order) { sortingOrder_ = order; }
    Component* WorldCamera() const { return worldCamera_.Get(); }
    void SetWorldCamera(Component* camera) { worldCamera_ = camera; }
    float PlaneDistance() const { return planeDistance_; }
    void SetPlaneDistance(float d) { planeDistance_ = d; }

    // Pixels per canvas unit.
    float ScaleFactor() const;
    // The canvas in canvas units, and its rectangle in its own space (centred on the screen).
    glm::vec2 CanvasSize() const;
    Rect CanvasRect() const;
    glm::mat3 CanvasToScreen() const;

    // Lays out every active object below the canvas: each RectTransform's and Graphic's screen
    // matrix and rectangle, the canvas groups' effects, and the list of graphics in draw order.
    // The canvas drives its own RectTransform (if it has one) to the canvas rectangle.
    void UpdateLayout();
    // Active, enabled graphics of the last layout, bottom first.
    const std::vector<Graphic*>& Graphics() const { return graphics_; }

    // Whether this canvas is enabled with no enabled canvas above it.
    bool IsRootCanvas() const;
    // The root canvas on `object` itself, or nullptr.
    static UICanvas* RootCanvasOn(const SceneObject& object);
    // The root canvas on or above `object`, or nullptr.
    static UICanvas* RootCanvasOf(const SceneObject& object);
    // Active root canvases in draw order (bottom first), sorted now.
    static const std::vector<UICanvas*>& RootCanvases();
    // Lays out every active root canvas.
    static void UpdateAllLayouts();

    void OnEnabled() override;
    void OnDisabled() override;
    void VisitFields(FieldVisitor& v) override;

private:
    void Visit(SceneObject& object, const glm::mat3& matrix, const Rect& rect,
               CanvasGroup::Effect effect);
    void Unregister();

    glm::vec2 referenceResolution_ = kDefaultReferenceResolution;
    glm::vec2 landscapeReference_{0.0f, 0.0f};
    float matchWidthOrHeight_ = 0;
    ScreenMatchMode screenMatchMode_ = ScreenMatchMode::MatchWidthOrHeight;
    int sortingOrder_ = 0;
    Weak<Component> worldCamera_;
    float planeDistance_ = 100;

    std::vector<Graphic*> graphics_;
    uint64_t enableSerial_ = 0;

    static inline std::vector<UICanvas*> enabled_{};
    static inline std::vector<UICanvas*> sorted_{};
    static inline uint64_t nextSerial_ = 0;
};

}  // namespace engine
