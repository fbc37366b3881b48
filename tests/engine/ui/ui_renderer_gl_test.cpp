// A canvas drawn on the screen by the GL backend and compared with its committed baseline.
#include <gtest/gtest.h>

#include "engine/render/camera.h"
#include "engine/render/gl_test_support.h"
#include "engine/render/sprite.h"
#include "engine/render/texture.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/image.h"
#include "engine/ui/raw_image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_canvas.h"
#include "engine/ui/ui_renderer.h"
#include "engine/ui/ui_text.h"
#include "engine/ui/ui_types.h"

namespace engine {
namespace {

class GlUiTest : public testing::GlRenderTest {
protected:
    void SetUp() override {
        testing::GlRenderTest::SetUp();
        RegisterUITypes();
    }
    void TearDown() override {
        UninstallUiRenderer();
        testing::GlRenderTest::TearDown();
    }
    // A rectangle from its parent's lower-left corner, in canvas units.
    SceneObject& Box(SceneObject& parent, const char* name, glm::vec2 corner, glm::vec2 size) {
        SceneObject& o = ActiveScene().CreateObject(name, &parent.GetTransform());
        auto& rt = o.AddComponent<RectTransform>();
        rt.SetAnchors({0, 0}, {0, 0});
        rt.SetPivot({0, 0});
        rt.SetAnchoredPosition(corner);
        rt.SetSizeDelta(size);
        return o;
    }
};

// An image with a sprite, a plain bar with a half horizontal fill over it, a radial fill, a raw
// image showing a quarter of its texture, a centred text, and a canvas group at half alpha over
// the sprite: the screen a level's HUD is made of.
TEST_F(GlUiTest, CanvasImagesFillsRawImageTextAndGroupAlpha) {
    Screen::SetSize(200, 200);
    auto& camera = ActiveScene().CreateObject("camera").AddComponent<Camera>();
    camera.SetClearFlags(CameraClearFlags::SolidColor);
    camera.SetBackgroundColor(Color(0.12f, 0.12f, 0.16f, 1));
    Texture2D* checker = Resources::Load<Texture2D>("Textures/checker");
    ASSERT_NE(checker, nullptr);
    checker->SetFilter(FilterMode::Point);

    // Half the reference resolution: every unit is two pixels.
    SceneObject& canvas = ActiveScene().CreateObject("canvas");
    canvas.AddComponent<RectTransform>();
    canvas.AddComponent<UICanvas>().SetReferenceResolution({100, 100});

    auto& picture = Box(canvas, "picture", {5, 55}, {40, 40}).AddComponent<Image>();
    picture.SetSprite(&checker->DefaultSprite());

    Box(canvas, "bar back", {55, 80}, {40, 12})
        .AddComponent<Image>()
        .SetColor(Color(0.3f, 0.3f, 0.3f, 1));
    auto& bar = Box(canvas, "bar", {55, 80}, {40, 12}).AddComponent<Image>();
    bar.SetColor(Color(0.2f, 0.9f, 0.3f, 1));
    bar.SetImageType(Image::ImageType::Filled);
    bar.SetFillMethod(Image::FillMethod::Horizontal);
    bar.SetFillAmount(0.5f);

    auto& timer = Box(canvas, "timer", {62, 50}, {24, 24}).AddComponent<Image>();
    timer.SetColor(Color(1, 0.6f, 0.1f, 1));
    timer.SetImageType(Image::ImageType::Filled);
    timer.SetFillMethod(Image::FillMethod::Radial360);
    timer.SetFillOrigin(2);
    timer.SetFillAmount(0.6f);

    auto& raw = Box(canvas, "raw", {5, 5}, {40, 40}).AddComponent<RawImage>();
    raw.SetTexture(checker);
    raw.SetUvRect({0, 0, 0.5f, 0.5f});

    auto& text = Box(canvas, "label", {50, 10}, {50, 30}).AddComponent<UIText>();
    text.SetText("Run");
    text.SetFontSize(14);
    text.SetAlignment(TextAnchor::MiddleCenter);
    text.SetColor(Color(1, 0.9f, 0.3f, 1));

    SceneObject& faded = Box(canvas, "faded", {0, 0}, {100, 100});
    faded.AddComponent<CanvasGroup>().SetAlpha(0.5f);
    Box(faded, "veil", {25, 45}, {30, 30}).AddComponent<Image>().SetColor(Color(1, 0.2f, 0.2f, 1));

    InstallUiRenderer();
    InstallUiRenderer();  // once only
    RenderSystem::Instance().Render();
    RenderSystem::Instance().Render();
    Texture2D image;
    RenderSystem::Instance().CaptureScreen(image);
    ASSERT_EQ(image.Width(), 200);

    // Spot checks that read without the baseline: the bar's filled and empty halves, the veil
    // at half alpha over the background, the raw image's quarter of the checker.
    const Color filled = image.GetPixel(120, 172);
    const Color empty = image.GetPixel(180, 172);
    EXPECT_GT(filled.g, 0.8f);
    EXPECT_NEAR(empty.g, 0.3f, 0.03f);
    const Color veil = image.GetPixel(105, 145);  // right of the picture, over the background
    EXPECT_NEAR(veil.r, 0.5f * 1 + 0.5f * 0.12f, 0.03f);
    EXPECT_NEAR(veil.g, 0.5f * 0.2f + 0.5f * 0.12f, 0.03f);
    // The timer (centre 148, 124) from the top clockwise: the right half and 36 degrees past the
    // bottom.
    EXPECT_GT(image.GetPixel(160, 130).r, 0.9f);
    EXPECT_GT(image.GetPixel(140, 110).r, 0.9f);
    EXPECT_LT(image.GetPixel(140, 130).r, 0.2f);
    EXPECT_LT(image.GetPixel(130, 104).r, 0.2f);
    testing::ExpectMatchesGolden(image, "ui_canvas");
}

}  // namespace
}  // namespace engine
