/*
 * Builds small trees of UI objects on a canvas and checks the resulting rectangles, canvas scale,
 * text fit, group alpha and draw order against worked values. The usual path is to place or change
 * objects, run UICanvas::UpdateAllLayouts, then read screen rectangles or the canvas's graphics
 * list. Values such as the scale factor, offsets and rects in the parent's space are also read
 * without a pass, so they have to answer from the current settings. The screen size is set through
 * a static call and not on a single canvas, so a test that depends on another size sets it before
 * laying out. Two tests need no scene: one compares text measuring with rendering, the other looks
 * up the registered types.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/curve.h"
#include "engine/render/sprite.h"
#include "engine/render/text_rasterizer.h"
#include "engine/render/texture.h"
#include "engine/ui/graphic.h"
#include "engine/ui/raw_image.h"
#include "engine/ui/ui_text.h"
#include "engine/ui/ui_types.h"
#include "tests/engine/ui/ui_fixture.h"

namespace engine {
namespace {

using testing::ExpectRect;

// Adds nothing to the fixture; it gives the layout tests a suite name of their own.
class LayoutTest : public testing::UITest {};

// Screen rectangles of rects placed directly on a 1080 x 1920 canvas at scale 1.
TEST_F(LayoutTest, AnchoredAndStretchedRectsOnTheCanvas) {
    struct Case {
        const char* what;
        // The five pairs are the lower anchor, the upper anchor, the pivot, the pivot's offset
        // from the anchors and the size added to the span between the anchors.
        Placement placement;
        Rect screen;
    };
    // Size is anchor span plus size delta, and the pivot then fixes the corner. For the top-edge
    // case the width is 1080 - 100 = 980, centred at 540, so x is 540 - 490 = 50. The top lies at
    // 1920 - 50 = 1870, and a height of 200 puts y at 1670.
    const Case cases[] = {
        {"centred on the middle",
         {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {100, 200}, {200, 100}},
         {540, 1110, 200, 100}},
        {"pinned to the lower left by its corner",
         {{0, 0}, {0, 0}, {0, 0}, {10, 20}, {30, 40}},
         {10, 20, 30, 40}},
        {"pinned to the upper right, pivot there",
         {{1, 1}, {1, 1}, {1, 1}, {-10, -20}, {30, 40}},
         {1040, 1860, 30, 40}},
        {"stretched over the canvas with a margin",
         {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-20, -40}},
         {10, 20, 1060, 1880}},
        {"stretched along the top edge",
         {{0, 1}, {1, 1}, {0.5f, 1}, {0, -50}, {-100, 200}},
         {50, 1670, 980, 200}},
        {"stretched down the left edge, moved",
         {{0, 0}, {0, 1}, {0, 0.5f}, {5, 10}, {100, 0}},
         {5, 10, 100, 1920}},
    };
    SceneObject& canvas = MakeCanvas();
    for (const Case& c : cases) {
        // Earlier cases stay on the canvas as siblings. That does not disturb the results, because
        // a rect is derived from its parent and not from its neighbours.
        SceneObject& o = MakeRect(canvas, c.what, c.placement);
        // The screen rect is read after a pass, so the new object has to be laid out first.
        UICanvas::UpdateAllLayouts();
        SCOPED_TRACE(c.what);
        ExpectRect(o.GetComponent<RectTransform>()->ScreenRect(), c.screen);
        // The rect in the parent's space agrees with the layout (the canvas is centred).
        const Rect inParent = o.GetComponent<RectTransform>()->GetRectInParent();
        // The parent's space has its origin at the canvas pivot, the middle of the screen, hence
        // the shift by half of 1080 and half of 1920. Sizes match because the scale is 1.
        ExpectRect(inParent, {c.screen.x - 540, c.screen.y - 960, c.screen.width, c.screen.height});
    }
}

TEST_F(LayoutTest, NestedRectsFollowTheirParentsRect) {
    SceneObject& canvas = MakeCanvas();
    // A panel with a 100-unit margin, and a bar stretched across the panel's bottom half.
    SceneObject& panel =
        MakeRect(canvas, "panel", {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-200, -200}});
    // The upper anchor at half height takes half of the panel's 1720 units, which gives the 860
    // expected below.
    SceneObject& bar = MakeRect(panel, "bar", {{0, 0}, {1, 0.5f}, {0.5f, 0.5f}, {0, 0}, {0, 0}});
    // An icon in the bar's upper-right corner, 20 units inside.
    SceneObject& icon = MakeRect(bar, "icon", {{1, 1}, {1, 1}, {1, 1}, {-20, -20}, {50, 50}});
    // A plain object between rects passes its parent's rect through.
    SceneObject& group = ActiveScene().CreateObject("group", &icon.GetTransform());
    SceneObject& dot = MakeRect(group, "dot", {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}});

    UICanvas::UpdateAllLayouts();
    ExpectRect(panel.GetComponent<RectTransform>()->ScreenRect(), {100, 100, 880, 1720});
    ExpectRect(bar.GetComponent<RectTransform>()->ScreenRect(), {100, 100, 880, 860});
    // The bar's upper-right corner is (980, 960). Going 20 units inside puts the icon's pivot at
    // (960, 940), and its 50 x 50 size then reaches down and left to (910, 890).
    ExpectRect(icon.GetComponent<RectTransform>()->ScreenRect(), {910, 890, 50, 50});
    ExpectRect(dot.GetComponent<RectTransform>()->ScreenRect(), {910, 890, 50, 50});
    // The rect computed on demand needs no layout pass.
    ExpectRect(bar.GetComponent<RectTransform>()->GetRect(), {-440, -430, 880, 860});

    // The transform's scale and rotation act around the pivot; children go with them.
    icon.GetTransform().SetLocalScale({2, 2, 1});
    UICanvas::UpdateAllLayouts();
    // The pivot (960, 940) stays put while the lower-left corner moves from 50 to 100 units away
    // on both axes, which gives (860, 840).
    ExpectRect(icon.GetComponent<RectTransform>()->ScreenRect(), {860, 840, 100, 100});
    ExpectRect(dot.GetComponent<RectTransform>()->ScreenRect(), {860, 840, 100, 100});
    // The scale goes back to 1 first, so the corner check below sees the rotation alone.
    icon.GetTransform().SetLocalScale({1, 1, 1});
    icon.GetTransform().SetLocalEulerAngles({0, 0, 90});
    UICanvas::UpdateAllLayouts();
    glm::vec2 corners[4];
    // A rotated rect has no upright rectangle to compare, so its corners are read one by one,
    // starting with the lower left. Its offset from the pivot, (-50, -50), becomes (50, -50) after
    // the quarter turn.
    icon.GetComponent<RectTransform>()->ScreenCorners(corners);
    // Lower left of the unrotated rect turns a quarter anticlockwise about the pivot (960, 940).
    EXPECT_NEAR(corners[0].x, 1010, 1e-3);
    EXPECT_NEAR(corners[0].y, 890, 1e-3);
}

TEST_F(LayoutTest, OffsetsMoveOneCornerAndKeepTheOther) {
    SceneObject& canvas = MakeCanvas();
    // An off-centre pivot with different x and y shares makes a mix-up of pivot and 1 - pivot, or
    // of the two axes, show in the numbers.
    SceneObject& o = MakeRect(canvas, "r", {{0, 0}, {1, 1}, {0.25f, 0.75f}, {10, 20}, {-100, -50}});
    auto& rt = *o.GetComponent<RectTransform>();
    const glm::vec2 min = rt.OffsetMin();
    const glm::vec2 max = rt.OffsetMax();
    // The lower offset is the position minus pivot times size delta: 10 - 0.25 * -100 = 35 and 20
    // - 0.75 * -50 = 57.5. The upper one adds the remaining share of the size delta instead, which
    // gives -65 and 7.5.
    EXPECT_EQ(min, glm::vec2(10 + 25, 20 + 37.5f));
    EXPECT_EQ(max, glm::vec2(10 - 75, 20 - 12.5f));

    const Rect before = rt.GetRectInParent();
    // Moving one corner has to change both size delta and position. With the upper offset held at
    // (-65, 7.5), the size delta becomes (-115, -52.5) and the position (21.25, 20.625).
    rt.SetOffsetMin({50, 60});
    EXPECT_EQ(rt.OffsetMin(), glm::vec2(50, 60));
    EXPECT_EQ(rt.OffsetMax(), max);
    Rect after = rt.GetRectInParent();
    EXPECT_NEAR(after.Max().x, before.Max().x, 1e-3);
    EXPECT_NEAR(after.Max().y, before.Max().y, 1e-3);
    // The parent's lower-left corner is (-540, -960) in its own space, and the offset is counted
    // from there because the lower anchor is (0, 0).
    EXPECT_NEAR(after.x, -540 + 50, 1e-3);
    EXPECT_NEAR(after.y, -960 + 60, 1e-3);

    rt.SetOffsetMax({-5, -6});
    EXPECT_EQ(rt.OffsetMin(), glm::vec2(50, 60));
    after = rt.GetRectInParent();
    EXPECT_NEAR(after.Max().x, 540 - 5, 1e-3);
    EXPECT_NEAR(after.Max().y, 960 - 6, 1e-3);
}

TEST_F(LayoutTest, CanvasScalesTheReferenceResolutionToTheScreen) {
    struct Case {
        glm::vec2 screen;
        // 0 follows the width ratio and 1 the height ratio; values between blend the two.
        float match;
        float scale;
    };
    // The blend is geometric, not a plain average. A 1080 x 1080 screen has ratios 1 and 0.5625 to
    // the 1080 x 1920 reference, and halfway gives sqrt(0.5625) = 0.75, where an average would
    // give 0.78125. Likewise ratios 2 and 0.5 cancel out to exactly 1.
    const Case cases[] = {
        {{1080, 1920}, 0, 1},   {{540, 960}, 0, 0.5f},         {{540, 960}, 1, 0.5f},
        {{1080, 1080}, 0, 1},   {{1080, 1080}, 1, 0.5625f},    {{1080, 1080}, 0.5f, 0.75f},
        {{2160, 960}, 0.5f, 1}, {{720, 1280}, 0.3f, 2.0f / 3},
    };
    SceneObject& canvasObject = MakeCanvas();
    auto& canvas = *canvasObject.GetComponent<UICanvas>();
    SceneObject& corner =
        MakeRect(canvasObject, "corner", {{1, 1}, {1, 1}, {1, 1}, {0, 0}, {100, 100}});
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << c.screen.x << "x" << c.screen.y << " match " << c.match);
        UICanvas::SetScreenSize(c.screen);
        canvas.SetMatchWidthOrHeight(c.match);
        // Read before the layout pass, so the factor must already reflect the screen size and
        // match value just set.
        EXPECT_NEAR(canvas.ScaleFactor(), c.scale, 1e-5);
        EXPECT_NEAR(canvas.CanvasSize().x, c.screen.x / c.scale, 1e-2);
        UICanvas::UpdateAllLayouts();
        // A rect pinned to the upper-right corner stays there, at the scaled size.
        ExpectRect(
            corner.GetComponent<RectTransform>()->ScreenRect(),
            {c.screen.x - 100 * c.scale, c.screen.y - 100 * c.scale, 100 * c.scale, 100 * c.scale},
            1e-2f);
        // The canvas drives its own rect to the canvas size.
        EXPECT_NEAR(canvasObject.GetComponent<RectTransform>()->SizeDelta().y, c.screen.y / c.scale,
                    1e-2);
    }
}

// Expanding keeps the whole reference on any screen (the canvas grows along the screen's longer
// side); shrinking fills the screen with part of it. A landscape reference, when set, takes the
// place of the reference on screens wider than tall only.
TEST_F(LayoutTest, ExpandKeepsTheWholeReferenceAndShrinkFillsTheScreen) {
    using Mode = UICanvas::ScreenMatchMode;
    struct Case {
        const char* what;
        glm::vec2 screen;
        Mode mode;
        glm::vec2 canvas;
        // Zero means no landscape reference, so the portrait one serves for wide screens too.
        glm::vec2 landscape{0, 0};
    };
    // Expand scales by the smaller of the two ratios, Shrink by the larger. On 540 x 1170 the
    // ratios are 0.5 and 0.609375: expanding gives 540 / 0.5 = 1080 by 2340, shrinking about 886
    // by 1920. With the 1920 x 1600 landscape reference, 1280 x 720 has ratios 0.667 and 0.45, so
    // the canvas is 1280 / 0.45, about 2844, by 1600.
    const Case cases[] = {
        {"9:16 either way", {540, 960}, Mode::Expand, {1080, 1920}},
        {"9:19.5 grows taller", {540, 1170}, Mode::Expand, {1080, 2340}},
        {"9:21 grows taller", {1080, 2520}, Mode::Expand, {1080, 2520}},
        {"3:4 grows wider", {1536, 2048}, Mode::Expand, {1440, 1920}},
        {"landscape grows wider", {1280, 720}, Mode::Expand, {1280 * 1920.0f / 720, 1920}},
        {"9:19.5 shrinking cuts the width",
         {540, 1170},
         Mode::Shrink,
         {540 * 1920.0f / 1170, 1920}},
        {"landscape shrinking cuts the height",
         {1280, 720},
         Mode::Shrink,
         {1080, 720 * 1080.0f / 1280}},
        {"landscape by its own reference",
         {1280, 720},
         Mode::Expand,
         {1280 / 0.45f, 1600},
         {1920, 1600}},
        {"landscape 4:3 by its own reference",
         {1024, 768},
         Mode::Expand,
         {1920, 1440},
         {1920, 1440}},
        {"portrait keeps the portrait reference",
         {540, 1170},
         Mode::Expand,
         {1080, 2340},
         {1920, 1600}},
        {"a square screen is not landscape",
         {1000, 1000},
         Mode::Expand,
         {1920, 1920},
         {1920, 1600}},
    };
    SceneObject& canvasObject = MakeCanvas();
    auto& canvas = *canvasObject.GetComponent<UICanvas>();
    // The blend is ignored by both modes.
    canvas.SetMatchWidthOrHeight(0.5f);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        UICanvas::SetScreenSize(c.screen);
        canvas.SetScreenMatchMode(c.mode);
        // Set for each case, zero included, because the canvas is shared and would otherwise keep
        // the reference of the case before.
        canvas.SetLandscapeReferenceResolution(c.landscape);
        EXPECT_NEAR(canvas.CanvasSize().x, c.canvas.x, 0.5f);
        EXPECT_NEAR(canvas.CanvasSize().y, c.canvas.y, 0.5f);
        // Shrink is left out because it may make the canvas smaller than the reference on one
        // axis.
        if (c.mode == Mode::Expand) {
            const glm::vec2 reference = canvas.ActiveReferenceResolution();
            EXPECT_GE(canvas.CanvasSize().x, reference.x - 1e-3f);
            EXPECT_GE(canvas.CanvasSize().y, reference.y - 1e-3f);
        }
    }
}

// Best fit shrinks a text that is too wide or too tall for its box until it fits, and leaves one
// that fits as it is; the drawn rectangle is what the rasteriser makes at that size.
TEST_F(LayoutTest, BestFitKeepsTextInsideItsBox) {
    struct Case {
        const char* text;
        glm::vec2 box;
        bool bestFit;
        bool inside;
        // Whether the pixel size drops below the requested one. The last case repeats an earlier
        // text and box with best fit off, so the text keeps its size and spills out.
        bool shrunk;
    };
    const Case cases[] = {
        {"12", {300, 120}, true, true, false},
        {"1234567", {200, 90}, true, true, true},
        {"LEVEL COMPLETE!", {600, 240}, true, true, true},
        {"WIDE\nTWO LINES TALL", {900, 60}, true, true, true},
        {"LEVEL COMPLETE!", {600, 240}, false, false, false},
    };
    // A zero measure is how a missing font shows, and the fit cannot be judged without one.
    if (TextRasterizer::Measure("x", 40).x <= 0) {
        GTEST_SKIP() << "no font to measure with";
    }
    SceneObject& canvas = MakeCanvas();
    UICanvas::SetScreenSize({540, 960});  // half a pixel per unit
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        SceneObject& o =
            MakeRect(canvas, c.text, {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, c.box});
        auto& text = o.AddComponent<UIText>();
        text.SetText(c.text);
        // At half a pixel per unit, 100 units ask for 50 pixels, the limit that the shrink check
        // below compares with.
        text.SetFontSize(100);
        text.SetAlignment(TextAnchor::MiddleCenter);
        text.SetBestFit(c.bestFit);
        UICanvas::UpdateAllLayouts();
        const Rect drawn = text.DrawnRect();
        const Rect box = text.LayoutRect();
        const bool inside = drawn.x >= box.x - 1e-3f && drawn.y >= box.y - 1e-3f &&
                            drawn.Max().x <= box.Max().x + 1e-3f &&
                            drawn.Max().y <= box.Max().y + 1e-3f;
        EXPECT_EQ(inside, c.inside) << drawn.width << "x" << drawn.height;
        EXPECT_EQ(text.PixelSize(0.5f) < 50, c.shrunk);
        // Centred in its box either way.
        EXPECT_NEAR(drawn.Center().x, box.Center().x, 1.0f);
        // Removes the text at once, so the next case starts with an empty canvas.
        DestroyImmediate(o);
    }
}

// What the fit measures is what the renderer draws.
TEST(TextRasterizerTest, MeasureAgreesWithTheRenderedImage) {
    const char* texts[] = {"0", "1234567", "LEVEL COMPLETE!", "HOLD TO GROW", "two\nlines"};
    for (const int size : {12, 40, 110}) {
        for (const char* t : texts) {
            SCOPED_TRACE(::testing::Message() << t << " at " << size);
            Texture2D image;
            if (!TextRasterizer::Render(t, size, image).ok) {
                // The skip leaves the whole test, not just this round, so the checks after the
                // loops do not run either.
                GTEST_SKIP() << "no font to render with";
            }
            const glm::ivec2 measured = TextRasterizer::Measure(t, size);
            EXPECT_EQ(measured.x, image.Width());
            EXPECT_EQ(measured.y, image.Height());
        }
    }
    // Empty text and a font that cannot be opened both measure as zero instead of failing, which
    // callers can use as a test for a missing font.
    EXPECT_EQ(TextRasterizer::Measure("", 40), glm::ivec2(0, 0));
    EXPECT_EQ(TextRasterizer::Measure("x", 40, "/no/such/font.ttf"), glm::ivec2(0, 0));
}

TEST_F(LayoutTest, CanvasGroupsMultiplyAlphaDownTheTree) {
    SceneObject& canvas = MakeCanvas();
    SceneObject& outer = MakeBox(canvas, "outer", {0, 0}, {100, 100});
    SceneObject& inner = MakeBox(outer, "inner", {0, 0}, {10, 10});
    SceneObject& own = MakeBox(inner, "own", {0, 0}, {10, 10});
    outer.AddComponent<CanvasGroup>().SetAlpha(0.5f);
    auto& innerGroup = inner.AddComponent<CanvasGroup>();
    innerGroup.SetAlpha(0.5f);
    // Set on the middle object only, so that the check on its child proves the flag is inherited.
    innerGroup.SetInteractable(false);
    auto& ownGroup = own.AddComponent<CanvasGroup>();
    ownGroup.SetAlpha(0.8f);

    UICanvas::UpdateAllLayouts();
    EXPECT_FLOAT_EQ(outer.GetComponent<Image>()->GroupAlpha(), 0.5f);
    EXPECT_FLOAT_EQ(inner.GetComponent<Image>()->GroupAlpha(), 0.25f);
    // 0.5 * 0.5 * 0.8 = 0.2: the object's own group counts along with those above it.
    EXPECT_FLOAT_EQ(own.GetComponent<Image>()->GroupAlpha(), 0.2f);
    EXPECT_FALSE(own.GetComponent<Image>()->GroupInteractable());
    // Evaluating a single object directly has to agree with what the layout pass stored in its
    // graphic.
    EXPECT_FLOAT_EQ(CanvasGroup::Evaluate(own).alpha, 0.2f);

    ownGroup.SetIgnoreParentGroups(true);
    UICanvas::UpdateAllLayouts();
    // Ignoring the parents cuts off both their alpha and their interactable flag, so just the
    // object's own 0.8 is left.
    EXPECT_FLOAT_EQ(own.GetComponent<Image>()->GroupAlpha(), 0.8f);
    EXPECT_TRUE(own.GetComponent<Image>()->GroupInteractable());
    // A disabled group does nothing; an inactive subtree is not laid out at all.
    innerGroup.SetEnabled(false);
    ownGroup.SetIgnoreParentGroups(false);
    UICanvas::UpdateAllLayouts();
    // With the middle group disabled its factor drops out: 0.5 * 0.8 = 0.4. The groups above it
    // still count.
    EXPECT_FLOAT_EQ(own.GetComponent<Image>()->GroupAlpha(), 0.4f);
    inner.SetActive(false);
    UICanvas::UpdateAllLayouts();
    // Switching off the middle object takes its child along, so the outer box's image is the one
    // graphic left.
    EXPECT_EQ(canvas.GetComponent<UICanvas>()->Graphics().size(), 1u);
}

TEST_F(LayoutTest, GraphicsListInDrawOrderAcrossSortedCanvases) {
    SceneObject& front = MakeCanvas("front", 5);
    // Made second but with the lower sorting order, so it has to come first in the root list.
    SceneObject& back = MakeCanvas("back", -1);
    SceneObject& a = MakeBox(back, "a", {0, 0}, {1, 1});
    SceneObject& b = MakeBox(a, "b", {0, 0}, {1, 1});
    SceneObject& c = MakeBox(back, "c", {0, 0}, {1, 1});
    MakeBox(front, "d", {0, 0}, {1, 1});
    // A canvas inside a canvas is part of the outer one.
    SceneObject& nested = MakeRect(back, "nested", {});
    nested.AddComponent<UICanvas>();
    MakeBox(nested, "e", {0, 0}, {1, 1});

    const auto& roots = UICanvas::RootCanvases();
    // Stops the test here on a wrong count, since the next lines index both entries. The nested
    // canvas must not appear as a root.
    ASSERT_EQ(roots.size(), 2u);
    EXPECT_EQ(&roots[0]->Owner(), &back);
    EXPECT_EQ(&roots[1]->Owner(), &front);
    UICanvas::UpdateAllLayouts();
    std::vector<std::string> order;
    for (Graphic* g : back.GetComponent<UICanvas>()->Graphics()) {
        order.push_back(g->Name());
    }
    // Depth first: a parent comes before its children, and siblings follow in order. The nested
    // object has no graphic itself, but its child is listed under the outer canvas.
    EXPECT_EQ(order, (std::vector<std::string>{"a", "b", "c", "e"}));
    c.GetTransform().SetAsFirstSibling();
    UICanvas::UpdateAllLayouts();
    EXPECT_EQ(back.GetComponent<UICanvas>()->Graphics().front(), c.GetComponent<Image>());
    (void)b;
}

TEST_F(LayoutTest, ImageFillAndNativeSize) {
    SceneObject& canvas = MakeCanvas();
    SceneObject& o =
        MakeRect(canvas, "image", {{0.2f, 0.2f}, {0.8f, 0.8f}, {0.5f, 0.5f}, {0, 0}, {0, 0}});
    auto& image = o.AddComponent<Image>();
    // Out-of-range fill amounts are clamped to 0..1, not rejected.
    image.SetFillAmount(1.5f);
    EXPECT_EQ(image.FillAmount(), 1.0f);
    image.SetFillAmount(-0.5f);
    EXPECT_EQ(image.FillAmount(), 0.0f);

    image.SetNativeSize();  // nothing to size by yet
    EXPECT_EQ(o.GetComponent<RectTransform>()->SizeDelta(), glm::vec2(0, 0));
    // 64 x 32 pixels at the reference density; 16 x 16 pixels at twice it.
    auto a = Sprite::Create(nullptr, {0, 0, 64, 32});
    // Native size is pixels times 100 over the sprite's density, so 16 pixels at 200 come to 8
    // units.
    auto b = Sprite::Create(nullptr, {0, 0, 16, 16}, glm::vec2(0.5f), 200);
    image.SetSprite(a.get());
    image.SetNativeSize();
    auto& rt = *o.GetComponent<RectTransform>();
    EXPECT_EQ(rt.SizeDelta(), glm::vec2(64, 32));
    // The anchors have to collapse to a point, because size delta adds to the span between them.
    // Left at 0.2 and 0.8 on a 1080 wide canvas, a delta of 64 would give 648 + 64 = 712 units.
    EXPECT_EQ(rt.AnchorMax(), rt.AnchorMin());
    ExpectRect(rt.GetRect(), {-32, -16, 64, 32});
    // The override takes precedence over the base sprite without replacing it, for drawing size as
    // well.
    image.SetOverrideSprite(b.get());
    EXPECT_EQ(image.ActiveSprite(), b.get());
    image.SetNativeSize();
    EXPECT_EQ(rt.SizeDelta(), glm::vec2(8, 8));
    // A sprite that goes away reads as none.
    b.reset();
    // The image does not keep its sprites alive: the test owns them, and once the override is
    // destroyed the base sprite is active again.
    EXPECT_EQ(image.ActiveSprite(), a.get());
}

TEST(UITypesTest, RegisteredByNameWithTheirFieldLists) {
    // The lookups below go by name, so the types are registered first.
    RegisterUITypes();
    for (const char* name : {"Engine.UI.RectTransform", "Engine.UI.Image", "Engine.UI.RawImage",
                             "Engine.UI.Text", "Engine.UI.CanvasGroup", "Engine.UI.Canvas"}) {
        const Type* type = TypeRegistry::Find(name);
        // Ends the test on an unknown name, since the next line dereferences the result.
        ASSERT_NE(type, nullptr) << name;
        EXPECT_FALSE(type->IsAbstract()) << name;
    }
    // The shared base of the drawable components is registered too, but marked abstract, unlike
    // the concrete types above.
    EXPECT_TRUE(TypeRegistry::Find("Engine.UI.Graphic")->IsAbstract());
}

}  // namespace
}  // namespace engine
