/*
 * Puts a UI test into a known state and gives it short ways to build the objects it needs. Input,
 * the screen size and the pointer router are shared state, so they are set again before each test
 * instead of being carried over from the last one. A test makes a canvas first and hangs rects or
 * boxes under it, because those take their parent by reference.
 */
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "engine/input/input.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/image.h"
#include "engine/ui/pointer_router.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_canvas.h"
#include "support/scene_fixture.h"

namespace engine::testing {

// A scene with the screen at the reference resolution (one pixel per canvas unit) and a router
// with no memory of earlier tests.
class UITest : public SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        Input::Reset();
        Input::SetMultiTouchEnabled(true);
        UICanvas::SetScreenSize(UICanvas::kDefaultReferenceResolution);
        PointerRouter::Instance().Reset();
        PointerRouter::Instance().SetExitOnRelease(true);
    }
    void TearDown() override {
        PointerRouter::Instance().Reset();
        SceneTest::TearDown();
    }

    SceneObject& MakeCanvas(const std::string& name = "canvas", int sortingOrder = 0) {
        SceneObject& o = ActiveScene().CreateObject(name);
        o.AddComponent<RectTransform>();
        o.AddComponent<UICanvas>().SetSortingOrder(sortingOrder);
        return o;
    }

    // Left at its defaults this is a 100 x 100 rect centred on its parent. Anchors of (0, 0) and
    // (1, 1) with a size of 0 fill the parent instead, because the size is added to the span
    // between the anchors.
    struct Placement {
        glm::vec2 anchorMin{0.5f};
        glm::vec2 anchorMax{0.5f};
        glm::vec2 pivot{0.5f};
        glm::vec2 position{0.0f};
        glm::vec2 size{100.0f};
    };
    SceneObject& MakeRect(SceneObject& parent, const std::string& name, const Placement& p) {
        SceneObject& o = ActiveScene().CreateObject(name, &parent.GetTransform());
        auto& rt = o.AddComponent<RectTransform>();
        rt.SetAnchors(p.anchorMin, p.anchorMax);
        rt.SetPivot(p.pivot);
        rt.SetAnchoredPosition(p.position);
        rt.SetSizeDelta(p.size);
        return o;
    }
    // A rect with an image: lower-left corner and size in canvas units, from the parent's
    // lower-left corner.
    SceneObject& MakeBox(SceneObject& parent, const std::string& name, glm::vec2 corner,
                         glm::vec2 size) {
        // With anchors and pivot all at the lower left, the anchored position is the box's own
        // lower-left corner.
        SceneObject& o = MakeRect(parent, name, {{0, 0}, {0, 0}, {0, 0}, corner, size});
        o.AddComponent<Image>();
        return o;
    }
};

inline void ExpectRect(const Rect& actual, const Rect& expected, float eps = 1e-3f) {
    EXPECT_NEAR(actual.x, expected.x, eps);
    EXPECT_NEAR(actual.y, expected.y, eps);
    EXPECT_NEAR(actual.width, expected.width, eps);
    EXPECT_NEAR(actual.height, expected.height, eps);
}

}  // namespace engine::testing
