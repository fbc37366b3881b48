/*
 * Works out how large a canvas is in its own units, lays out the object tree below it and keeps
 * the enabled canvases in draw order. ScaleFactor turns the screen size and the active reference
 * into pixels per unit, and the canvas rectangle and screen matrix both follow from it.
 * UpdateLayout hands these to Visit, which carries them down the hierarchy, stores the results on
 * rect transforms and graphics, and fills graphics_. OnEnabled and Unregister maintain the static
 * enabled_ list, from which RootCanvases rebuilds the shared sorted_ list on each call. Graphics()
 * reflects the last UpdateLayout, so a layout has to run before the list is read.
 */
#include "engine/ui/ui_canvas.h"

#include <algorithm>
#include <cmath>

#include "engine/core/fields.h"
#include "engine/core/scene_object.h"
#include "engine/render/screen.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"

namespace engine {

UICanvas::~UICanvas() {
    Unregister();
}

glm::vec2 UICanvas::ScreenSize() {
    return {static_cast<float>(Screen::Width()), static_cast<float>(Screen::Height())};
}

void UICanvas::SetScreenSize(glm::vec2 pixels) {
    Screen::SetSize(static_cast<int>(std::lround(pixels.x)),
                    static_cast<int>(std::lround(pixels.y)));
}

void UICanvas::SetMatchWidthOrHeight(float match) {
    matchWidthOrHeight_ = std::clamp(match, 0.0f, 1.0f);
}

glm::vec2 UICanvas::ActiveReferenceResolution() const {
    const glm::vec2 screen = ScreenSize();
    // A square screen is not wider than tall and keeps referenceResolution_. The landscape
    // reference defaults to zero, which counts as not set.
    if (screen.x > screen.y && landscapeReference_.x > 0 && landscapeReference_.y > 0) {
        return landscapeReference_;
    }
    return referenceResolution_;
}

float UICanvas::ScaleFactor() const {
    const glm::vec2 screen = ScreenSize();
    const glm::vec2 reference = ActiveReferenceResolution();
    // A zero-sized screen or reference would lead to a division by zero or the logarithm of zero
    // below. Returning 1 also keeps the division in CanvasSize finite.
    if (screen.x <= 0 || screen.y <= 0 || reference.x <= 0 || reference.y <= 0) {
        return 1.0f;
    }
    const float widthScale = screen.x / reference.x;
    const float heightScale = screen.y / reference.y;
    // With a 1080 by 1920 reference on a 1080 by 2400 screen the scales are 1 and 1.25. Expand
    // takes 1 and gives a 1080 by 2400 canvas; Shrink takes 1.25 and gives 864 by 1920.
    if (screenMatchMode_ == ScreenMatchMode::Expand) {
        return std::min(widthScale, heightScale);
    }
    if (screenMatchMode_ == ScreenMatchMode::Shrink) {
        return std::max(widthScale, heightScale);
    }
    // Blending in log space keeps the scale halfway between the two matches in ratio, not in
    // difference: a screen twice as wide and half as tall as the reference scales by 1 at 0.5.
    const float logWidth = std::log2(widthScale);
    const float logHeight = std::log2(heightScale);
    // VisitFields hands out the member itself, bypassing the clamp in the setter, so the range is
    // enforced again here.
    const float match = std::clamp(matchWidthOrHeight_, 0.0f, 1.0f);
    return std::exp2(logWidth + (logHeight - logWidth) * match);
}

glm::vec2 UICanvas::CanvasSize() const {
    return ScreenSize() / ScaleFactor();
}

Rect UICanvas::CanvasRect() const {
    const glm::vec2 size = CanvasSize();
    // The origin is the middle of the canvas: a 1080 by 1920 canvas starts at (-540, -960).
    return {-size.x * 0.5f, -size.y * 0.5f, size.x, size.y};
}

glm::mat3 UICanvas::CanvasToScreen() const {
    const float s = ScaleFactor();
    glm::mat3 m(1.0f);
    // glm indexes by column: the first two columns scale the axes and the third moves the canvas
    // origin to the middle of the screen, so the canvas corner with the lowest coordinates lands
    // on pixel (0, 0).
    m[0] = {s, 0, 0};
    m[1] = {0, s, 0};
    m[2] = {ScreenSize().x * 0.5f, ScreenSize().y * 0.5f, 1};
    return m;
}

bool UICanvas::IsRootCanvas() const {
    if (!Enabled()) {
        return false;
    }
    // The walk starts at the parent, and disabled canvases on the way do not count. Disabling an
    // outer canvas therefore turns an enabled inner one into a root.
    for (const SceneObject* o = ParentObject(Owner()); o != nullptr; o = ParentObject(*o)) {
        if (const auto* outer = o->GetComponent<UICanvas>(); outer && outer->Enabled()) {
            return false;
        }
    }
    return true;
}

UICanvas* UICanvas::RootCanvasOn(const SceneObject& object) {
    auto* canvas = object.GetComponent<UICanvas>();
    return canvas != nullptr && canvas->IsRootCanvas() ? canvas : nullptr;
}

UICanvas* UICanvas::RootCanvasOf(const SceneObject& object) {
    UICanvas* found = nullptr;
    // The walk goes on to the top and overwrites earlier finds, so the outermost enabled canvas
    // wins.
    for (const SceneObject* o = &object; o != nullptr; o = ParentObject(*o)) {
        if (auto* canvas = o->GetComponent<UICanvas>(); canvas && canvas->Enabled()) {
            found = canvas;
        }
    }
    return found;
}

void UICanvas::OnEnabled() {
    // A canvas listed twice would be laid out and drawn twice. The serial is renewed even when the
    // canvas is already listed, which places it after others of equal sorting order.
    if (std::find(enabled_.begin(), enabled_.end(), this) == enabled_.end()) {
        enabled_.push_back(this);
    }
    enableSerial_ = ++nextSerial_;
}

void UICanvas::OnDisabled() {
    Unregister();
}

// Both lists hold plain pointers, so a destroyed canvas has to leave both, not just enabled_.
void UICanvas::Unregister() {
    enabled_.erase(std::remove(enabled_.begin(), enabled_.end(), this), enabled_.end());
    sorted_.erase(std::remove(sorted_.begin(), sorted_.end(), this), sorted_.end());
}

// The result refers to the shared sorted_ list, which the next call clears and refills. A loop
// over it must not call this again or disable a canvas on the way.
const std::vector<UICanvas*>& UICanvas::RootCanvases() {
    sorted_.clear();
    for (UICanvas* c : enabled_) {
        if (c->IsActiveAndEnabled() && c->IsRootCanvas()) {
            sorted_.push_back(c);
        }
    }
    // Insertion sort: a handful of canvases, and std::stable_sort may allocate.
    for (size_t i = 1; i < sorted_.size(); ++i) {
        UICanvas* c = sorted_[i];
        size_t j = i;
        for (; j > 0; --j) {
            const UICanvas* prev = sorted_[j - 1];
            // Sorting orders 1, 0, 1 with serials 5, 7, 3 end up as 0 (7), 1 (3), 1 (5).
            const bool before =
                c->sortingOrder_ < prev->sortingOrder_ ||
                (c->sortingOrder_ == prev->sortingOrder_ && c->enableSerial_ < prev->enableSerial_);
            if (!before) {
                break;
            }
            sorted_[j] = sorted_[j - 1];
        }
        sorted_[j] = c;
    }
    return sorted_;
}

void UICanvas::UpdateAllLayouts() {
    for (UICanvas* c : RootCanvases()) {
        c->UpdateLayout();
    }
}

void UICanvas::UpdateLayout() {
    graphics_.clear();
    const Rect rect = CanvasRect();
    const glm::mat3 matrix = CanvasToScreen();
    // No parent rectangle places the root, so its matrix and rectangle are written directly
    // instead of being computed as in Visit. Only the z of its anchored position survives a
    // layout.
    if (auto* rt = GetComponent<RectTransform>()) {
        const glm::vec2 size = rect.Size();
        rt->anchorMin_ = rt->anchorMax_ = glm::vec2(0.0f);
        rt->pivot_ = glm::vec2(0.5f);
        rt->sizeDelta_ = size;
        rt->anchoredPosition_ = {size.x * 0.5f, size.y * 0.5f, rt->anchoredPosition_.z};
        rt->screenMatrix_ = matrix;
        rt->layoutRect_ = rect;
    }
    // graphics_ was cleared above, so a canvas on an inactive object ends up with nothing to draw.
    if (!Owner().ActiveInHierarchy()) {
        return;
    }
    Visit(Owner(), matrix, rect, CanvasGroup::Evaluate(Owner()));
}

void UICanvas::Visit(SceneObject& object, const glm::mat3& matrix, const Rect& rect,
                     CanvasGroup::Effect effect) {
    // An object's own graphics are appended before its children are visited, which is what puts
    // parents beneath children in draw order.
    for (size_t i = 0; i < object.ComponentCount(); ++i) {
        auto* g = dynamic_cast<Graphic*>(object.ComponentAt(i));
        if (g == nullptr || !g->IsActiveAndEnabled()) {
            continue;
        }
        g->canvas_ = Id();
        g->screenMatrix_ = matrix;
        g->layoutRect_ = rect;
        g->groupAlpha_ = effect.alpha;
        g->groupBlocks_ = effect.blocksRaycasts;
        g->groupInteractable_ = effect.interactable;
        graphics_.push_back(g);
    }
    const auto children = object.GetTransform().Children();
    for (size_t i = 0; i < children.size(); ++i) {
        SceneObject& child = children[i]->Object();
        // Skipping an inactive child skips its whole subtree, whose matrices and rectangles keep
        // the values of an earlier layout.
        if (!child.ActiveInHierarchy()) {
            continue;
        }
        // A child without a RectTransform passes its parent's matrix and rectangle on unchanged,
        // so its descendants are laid out against the nearest rectangle above.
        glm::mat3 childMatrix = matrix;
        Rect childRect = rect;
        if (auto* rt = child.GetComponent<RectTransform>()) {
            childMatrix = matrix * rt->ComputeLocalMatrix(rect);
            childRect = rt->ComputeRect(rect);
            rt->screenMatrix_ = childMatrix;
            rt->layoutRect_ = childRect;
        }
        Visit(child, childMatrix, childRect, CanvasGroup::Apply(child, effect));
    }
}

void UICanvas::VisitFields(FieldVisitor& v) {
    Super::VisitFields(v);
    Field(v, "referenceResolution", referenceResolution_);
    Field(v, "landscapeReferenceResolution", landscapeReference_);
    Field(v, "matchWidthOrHeight", matchWidthOrHeight_);
    Field(v, "screenMatchMode", screenMatchMode_);
    Field(v, "sortingOrder", sortingOrder_);
    Field(v, "worldCamera", worldCamera_);
    Field(v, "planeDistance", planeDistance_);
}

}  // namespace engine
