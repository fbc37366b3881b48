/*
 * Builds a HUD from YAML text, instantiates it and checks that the component fields hold the
 * written values. The fixture first registers the type names and writes three small asset files
 * into a temporary folder, which becomes the resource root; the template then refers to those
 * files by path. The test goes from parsing to building to cloning, then reads the clone, and
 * updates the layout before asking for a screen rectangle.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "engine/assets/resources.h"
#include "engine/assets/templates.h"
#include "engine/assets/yaml.h"
#include "engine/core/instantiate.h"
#include "engine/render/material.h"
#include "engine/render/render_types.h"
#include "engine/render/sprite.h"
#include "engine/render/texture.h"
#include "engine/ui/raw_image.h"
#include "engine/ui/ui_text.h"
#include "engine/ui/ui_types.h"
#include "tests/engine/ui/ui_fixture.h"

namespace engine {
namespace {

using testing::ExpectRect;

// A resource root of its own with a texture, a sprite and a material, removed afterwards.
class UITemplateTest : public testing::UITest {
protected:
    void SetUp() override {
        UITest::SetUp();
        // Templates and asset files name their types as strings such as Engine.UI.Image, so the
        // types are registered before anything is read.
        RegisterUITypes();
        RegisterRenderTypes();
        // The process id keeps test processes that run at the same time out of each other's
        // folder.
        root = std::filesystem::temp_directory_path() /
               ("floss-ui-test-" + std::to_string(::getpid()));
        std::filesystem::create_directories(root / "Sprites");
        // Each stream is a temporary that closes at the end of its statement, so the files are
        // complete before the root is set.
        std::ofstream(root / "Sprites" / "white.yaml")
            << "type: Engine.Texture2D\nfields: {width: 8, height: 4, color: [1, 1, 1, 1]}\n";
        std::ofstream(root / "Sprites" / "bar.yaml")
            << "type: Engine.Sprite\nfields: {texture: Sprites/white, pixelsPerUnit: 50}\n";
        std::ofstream(root / "Sprites" / "tint.yaml") << "type: Engine.Material\nfields: {}\n";
        Resources::SetRoot(root);
    }
    void TearDown() override {
        // The scene goes down before the resources its components point to, and the files go last.
        UITest::TearDown();
        Resources::Clear();
        std::filesystem::remove_all(root);
    }
    std::filesystem::path root;
};

TEST_F(UITemplateTest, ComponentsLoadFromTemplatesThroughTheirFieldLists) {
    const char* text = R"(
name: Hud
components:
  - type: Engine.UI.RectTransform
  - type: Engine.UI.Canvas
    fields: {referenceResolution: [540, 960], matchWidthOrHeight: 1, sortingOrder: 3}
children:
  - name: Bar
    components:
      - type: Engine.UI.RectTransform
        fields: {anchorMin: [0, 1], anchorMax: [1, 1], pivot: [0.5, 1],
                 anchoredPosition: [0, -10, 0], sizeDelta: [-40, 30]}
      - type: Engine.UI.Image
        fields: {color: [1, 0, 0, 0.5], raycastTarget: false, type: 3, fillMethod: 0,
                 fillOrigin: 1, fillAmount: 0.25, sprite: Sprites/bar, material: Sprites/tint}
      - type: Engine.UI.CanvasGroup
        fields: {alpha: 0.5, interactable: false}
  - name: Label
    components:
      - type: Engine.UI.RectTransform
      - type: Engine.UI.Text
        fields: {text: Level 3, fontSize: 64, alignment: 4}
  - name: Scroll
    components:
      - type: Engine.UI.RectTransform
      - type: Engine.UI.RawImage
        fields: {uvRect: {x: 0, y: 0.5, width: 1, height: 2}, texture: Sprites/white}
)";
    YAML::Node node;
    ASSERT_TRUE(Yaml::Parse(text, node));
    ReadOptions options;
    options.strict = true;
    SceneObject* root = Templates::Build(node, options);
    ASSERT_NE(root, nullptr);
    // The checks read the copy, so a value has to survive cloning as well as loading.
    SceneObject& hud = Instantiate(*root);

    auto& canvas = *hud.GetComponent<UICanvas>();
    EXPECT_EQ(canvas.ReferenceResolution(), glm::vec2(540, 960));
    EXPECT_EQ(canvas.SortingOrder(), 3);
    // The width gives the same factor, 1080 / 540 = 2, so this value doesn't tell which side was
    // matched.
    EXPECT_FLOAT_EQ(canvas.ScaleFactor(), 2.0f);  // 1920 pixels high for 960 units

    // Children are found by index, in the order the template lists them: Bar, Label, Scroll.
    SceneObject& bar = hud.GetTransform().Child(0)->Object();
    auto& image = *bar.GetComponent<Image>();
    EXPECT_EQ(image.GetColor(), Color(1, 0, 0, 0.5f));
    EXPECT_FALSE(image.RaycastTarget());
    EXPECT_EQ(image.GetImageType(), Image::ImageType::Filled);
    EXPECT_EQ(image.GetFillMethod(), Image::FillMethod::Horizontal);
    EXPECT_EQ(image.FillOrigin(), 1);
    EXPECT_FLOAT_EQ(image.FillAmount(), 0.25f);
    ASSERT_NE(image.GetSprite(), nullptr);
    EXPECT_EQ(image.GetSprite()->Path(), "Sprites/bar");
    ASSERT_NE(image.GetMaterial(), nullptr);
    EXPECT_EQ(image.GetMaterial()->Path(), "Sprites/tint");
    // 8 x 4 pixels at 50 per unit: twice that in canvas units.
    EXPECT_EQ(image.NativeSize(), glm::vec2(16, 8));
    EXPECT_FLOAT_EQ(bar.GetComponent<CanvasGroup>()->Alpha(), 0.5f);
    EXPECT_FALSE(bar.GetComponent<CanvasGroup>()->Interactable());
    // The bar is 540 - 40 = 500 units wide, or 1000 pixels, and its lower edge lies at 1920 - 20 -
    // 60 = 1840, measured from the bottom.
    UICanvas::UpdateAllLayouts();
    // 540 x 960 units at 2 pixels each: 20 units in from the sides, 10 down from the top.
    ExpectRect(bar.GetComponent<RectTransform>()->ScreenRect(), {40, 1920 - 20 - 60, 1000, 60});

    auto& label = *hud.GetTransform().Child(1)->Object().GetComponent<UIText>();
    EXPECT_EQ(label.GetText(), "Level 3");
    EXPECT_EQ(label.FontSize(), 64);
    EXPECT_EQ(label.Alignment(), TextAnchor::MiddleCenter);
    auto& scroll = *hud.GetTransform().Child(2)->Object().GetComponent<RawImage>();
    EXPECT_EQ(scroll.UvRect(), Rect(0, 0.5f, 1, 2));
    ASSERT_NE(scroll.GetTexture(), nullptr);
    // Eight is the width written in white.yaml, so the reference was resolved to that file.
    EXPECT_EQ(scroll.GetTexture()->Width(), 8);
}

}  // namespace
}  // namespace engine
