// What the UI renderer adds for a canvas: the triangles of images (simple and filled), raw
// images and texts, their colours and uvs, and the text cache.
#include "engine/ui/ui_renderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/render/dynamic_geometry.h"
#include "engine/render/sprite.h"
#include "engine/render/texture.h"
#include "engine/ui/raw_image.h"
#include "engine/ui/ui_text.h"
#include "support/allocation_counter.h"
#include "ui_fixture.h"

namespace engine {
namespace {

class UiRendererTest : public testing::UITest {
protected:
    void TearDown() override {
        UiRenderer::Instance().ClearTextCache();
        testing::UITest::TearDown();
    }
    // One frame of the renderer into `geometry_`.
    void Build() {
        geometry_.Clear();
        list_.Begin(geometry_);
        UiRenderer::Instance().BuildUi(RenderView{}, list_);
        list_.End();
    }
    // Area covered by the triangles, and their bounds.
    float Area() const {
        const auto v = geometry_.Vertices();
        const auto idx = geometry_.Indices();
        float area = 0;
        for (size_t i = 0; i + 2 < idx.size(); i += 3) {
            const glm::vec3 a = v[idx[i]].position, b = v[idx[i + 1]].position,
                            c = v[idx[i + 2]].position;
            area += std::abs((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y)) * 0.5f;
        }
        return area;
    }
    Rect Bounds() const {
        glm::vec2 lo(1e30f), hi(-1e30f);
        for (const DynamicVertex& v : geometry_.Vertices()) {
            lo = glm::min(lo, glm::vec2(v.position));
            hi = glm::max(hi, glm::vec2(v.position));
        }
        return Rect::FromMinMax(lo, hi);
    }

    DynamicGeometry geometry_;
    UiDrawList list_;
};

struct FillCase {
    const char* name;
    Image::FillMethod method;
    int origin;
    bool clockwise;
    float amount;
    Rect bounds;  // in the 100 x 100 box at (100, 100)
};

// Fill amount cut along each method (radial ones by angle, chosen here so the area is the
// amount too); the area must be amount of the box, the bounds the part
// the origin and direction leave, and the uvs follow the positions.
TEST_F(UiRendererTest, FilledImagesShowTheirFillAmount) {
    using M = Image::FillMethod;
    const FillCase cases[] = {
        {"horizontal from left", M::Horizontal, 0, true, 0.5f, {100, 100, 50, 100}},
        {"horizontal from right", M::Horizontal, 1, true, 0.25f, {175, 100, 25, 100}},
        {"vertical from bottom", M::Vertical, 0, true, 0.3f, {100, 100, 100, 30}},
        {"vertical from top", M::Vertical, 1, true, 0.5f, {100, 150, 100, 50}},
        {"radial360 bottom cw quarter", M::Radial360, 0, true, 0.25f, {100, 100, 50, 50}},
        {"radial360 bottom ccw quarter", M::Radial360, 0, false, 0.25f, {150, 100, 50, 50}},
        {"radial360 bottom cw eighth", M::Radial360, 0, true, 0.125f, {100, 100, 50, 50}},
        {"radial360 top cw half", M::Radial360, 2, true, 0.5f, {150, 100, 50, 100}},
        {"radial360 right cw three quarters", M::Radial360, 3, true, 0.75f, {100, 100, 100, 100}},
        {"radial90 bottom left cw half", M::Radial90, 0, true, 0.5f, {100, 100, 100, 100}},
        {"radial90 top right ccw half", M::Radial90, 2, false, 0.5f, {100, 100, 100, 100}},
        {"radial180 bottom cw half", M::Radial180, 0, true, 0.5f, {100, 100, 50, 100}},
        {"radial180 left ccw half", M::Radial180, 1, false, 0.5f, {100, 100, 100, 50}},
    };
    SceneObject& canvas = MakeCanvas();
    auto* image = MakeBox(canvas, "bar", {100, 100}, {100, 100}).GetComponent<Image>();
    image->SetImageType(Image::ImageType::Filled);
    for (const FillCase& c : cases) {
        SCOPED_TRACE(c.name);
        image->SetFillMethod(c.method);
        image->SetFillOrigin(c.origin);
        image->SetFillClockwise(c.clockwise);
        image->SetFillAmount(c.amount);
        Build();
        EXPECT_NEAR(Area(), c.amount * 100 * 100, 1.0f);
        testing::ExpectRect(Bounds(), c.bounds, 0.01f);
        for (const DynamicVertex& v : geometry_.Vertices()) {
            EXPECT_NEAR(v.uv.x, (v.position.x - 100) / 100, 1e-4f);
            EXPECT_NEAR(v.uv.y, (v.position.y - 100) / 100, 1e-4f);
        }
    }
    image->SetFillAmount(0);
    Build();
    EXPECT_TRUE(geometry_.Vertices().empty());
}

// Colours are the graphic's times the group alpha; a sprite's texture and uv rect and a raw
// image's uv rect reach the vertices; the draw order is the canvas's.
TEST_F(UiRendererTest, ColoursTexturesAndUvs) {
    SceneObject& canvas = MakeCanvas();
    SceneObject& group = MakeRect(canvas, "group", {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}});
    group.AddComponent<CanvasGroup>().SetAlpha(0.5f);
    Texture2D texture(8, 4, Color::White());
    auto sprite = Sprite::Create(&texture, {2, 0, 4, 2});
    auto& image = *MakeBox(group, "image", {0, 0}, {10, 10}).GetComponent<Image>();
    image.SetColor(Color(1, 0, 0, 0.8f));
    image.SetSprite(sprite.get());
    SceneObject& rawObject = MakeRect(canvas, "raw", {{0, 0}, {0, 0}, {0, 0}, {20, 0}, {10, 10}});
    auto& raw = rawObject.AddComponent<RawImage>();
    raw.SetTexture(&texture);
    raw.SetUvRect({0.25f, 0.5f, 0.5f, 0.5f});
    Build();

    const auto v = geometry_.Vertices();
    ASSERT_EQ(v.size(), 8u);
    EXPECT_NEAR(v[0].color.a, 0.4f, 1e-5f);
    EXPECT_NEAR(v[0].color.r, 1.0f, 1e-5f);
    EXPECT_EQ(v[0].uv, glm::vec2(0.25f, 0.0f));
    EXPECT_EQ(v[2].uv, glm::vec2(0.75f, 0.5f));
    EXPECT_NEAR(v[4].color.a, 1.0f, 1e-5f);
    EXPECT_EQ(v[4].position, glm::vec3(20, 0, 0));
    EXPECT_EQ(v[4].uv, glm::vec2(0.25f, 0.5f));
    EXPECT_EQ(v[6].uv, glm::vec2(0.75f, 1.0f));
    ASSERT_FALSE(list_.Batches().empty());
    EXPECT_EQ(list_.Batches()[0].texture, &texture);

    // Without a sprite: plain colour.
    image.SetSprite(nullptr);
    raw.SetEnabled(false);
    Build();
    ASSERT_EQ(list_.Batches().size(), 1u);
    EXPECT_EQ(list_.Batches()[0].texture, nullptr);
}

// A text is rasterised once and reused while it stays the same; a steady frame allocates
// nothing; a changed text is drawn again; a destroyed one leaves the cache.
TEST_F(UiRendererTest, TextsAreCachedAndPlacedByAlignment) {
    SceneObject& canvas = MakeCanvas();
    SceneObject& box = MakeRect(canvas, "label", {{0, 0}, {0, 0}, {0, 0}, {100, 100}, {400, 200}});
    auto& text = box.AddComponent<UIText>();
    text.SetText("Hello");
    text.SetFontSize(30);
    text.SetAlignment(TextAnchor::MiddleCenter);
    Build();
    ASSERT_EQ(list_.Batches().size(), 1u);
    const Texture* first = list_.Batches()[0].texture;
    ASSERT_NE(first, nullptr);
    const int width = first->Width();
    EXPECT_GT(width, 1);
    const Rect b = Bounds();
    EXPECT_NEAR(b.Center().x, 300, 1.0f);
    EXPECT_NEAR(b.Center().y, 200, 1.0f);
    EXPECT_EQ(b.width, static_cast<float>(width));  // one texel per pixel

    Build();
    EXPECT_EQ(testing::AllocationsDuring([&] { Build(); }), 0);
    EXPECT_EQ(list_.Batches()[0].texture, first);
    EXPECT_EQ(first->Width(), width);

    text.SetAlignment(TextAnchor::LowerRight);
    text.SetText("Hello, world");
    Build();
    EXPECT_GT(list_.Batches()[0].texture->Width(), width);
    EXPECT_NEAR(Bounds().Max().x, 500, 1.0f);
    EXPECT_NEAR(Bounds().y, 100, 1.0f);

    EXPECT_EQ(UiRenderer::Instance().CachedTextCount(), 1u);
    ActiveScene().DestroyImmediate(box);
    Build();
    EXPECT_EQ(UiRenderer::Instance().CachedTextCount(), 0u);
}

}  // namespace
}  // namespace engine
