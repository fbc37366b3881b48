/*
 * Exercises pixel storage by loading a PNG asset, encoding and decoding an image, measuring a
 * sprite cut from a texture, and copying a render target back. The fixture points the resource
 * store at the render assets before each test and clears it afterwards, so each body loads what it
 * needs. Pixel rows count up from the bottom.
 */
#include <gtest/gtest.h>

#include "engine/render/render_texture.h"
#include "engine/render/sprite.h"
#include "engine/render/texture.h"
#include "render_test_support.h"

namespace engine {
namespace {

using TextureTest = testing::RenderTest;

TEST_F(TextureTest, PngFilesLoadWithTheBottomRowFirst) {
    Texture2D* checker = Resources::Load<Texture2D>("Textures/checker");
    ASSERT_NE(checker, nullptr);
    EXPECT_EQ(checker->Width(), 4);
    EXPECT_EQ(checker->Height(), 4);
    // The file's top-left pixel is red: row 3 here.
    EXPECT_EQ(checker->GetPixel(0, 3), Color(1, 0, 0, 1));
    EXPECT_EQ(checker->GetPixel(1, 3), Color(0, 0, 0, 1));
    // Keeping the file's top-down order would put red here; flipping sends file row 0 to y = 4 - 1
    // - 0 = 3.
    EXPECT_EQ(checker->GetPixel(0, 0), Color(0, 0, 0, 1));
    EXPECT_EQ(checker->GetPixel(1, 0), Color(1, 1, 1, 1));
    EXPECT_EQ(checker->GetPixel(4, 0), Color::Clear());  // outside
}

TEST_F(TextureTest, EncodedPngDecodesToTheSamePixels) {
    Texture2D image(3, 2, Color(0, 0, 1, 1));
    image.SetPixel(0, 0, Color(1, 0, 0, 1));
    image.SetPixel(2, 1, Color(0, 1, 0, 0.5f));
    const std::vector<uint8_t> png = image.EncodeToPNG();
    ASSERT_GT(png.size(), 8u);
    EXPECT_EQ(png[1], 'P');
    std::string error;
    auto back = Texture2D::FromPNG(png, &error);
    ASSERT_NE(back, nullptr) << error;
    ASSERT_EQ(back->Width(), 3);
    ASSERT_EQ(back->Height(), 2);
    // The size asserts must come first: this form of std::equal reads as many bytes from the
    // second image as the first one holds.
    EXPECT_TRUE(std::equal(image.Pixels().begin(), image.Pixels().end(), back->Pixels().begin()));
    const uint8_t junk[] = {1, 2, 3};
    EXPECT_EQ(Texture2D::FromPNG(junk, &error), nullptr);
    EXPECT_FALSE(error.empty());
}

TEST_F(TextureTest, SpritesMeasureTheirRectangleInWorldUnits) {
    Sprite* sprite = Resources::Load<Sprite>("Sprites/checker");
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->GetTexture(), Resources::Load<Texture2D>("Textures/checker"));
    EXPECT_EQ(sprite->Size(), glm::vec2(1, 2));  // 2 x 4 pixels at 2 per unit
    // Pivot at the bottom left: the bounds start at the origin.
    EXPECT_EQ(sprite->GetBounds().Min(), glm::vec3(0, 0, 0));
    EXPECT_EQ(sprite->GetBounds().Max(), glm::vec3(1, 2, 0));
    // The rectangle spans 2 of 4 columns and all 4 rows, hence 2 / 4 = 0.5 across and 1 up.
    EXPECT_EQ(sprite->UVRect(), glm::vec4(0, 0, 0.5f, 1));
    // A whole-texture sprite with the pivot in the middle.
    Sprite& whole = sprite->GetTexture()->DefaultSprite();
    EXPECT_EQ(whole.Rect(), glm::vec4(0, 0, 4, 4));
    EXPECT_EQ(whole.GetBounds().center, glm::vec3(0.0f));
    EXPECT_EQ(&whole, &sprite->GetTexture()->DefaultSprite());
}

TEST_F(TextureTest, ReadBackWithoutAGpuIsTransparentBlack) {
    ASSERT_FALSE(RenderSystem::HasGpu());
    RenderTexture target(4, 2);
    Texture2D image(1, 1, Color::White());
    // The 1 x 1 image takes on the target's 4 x 2 size.
    target.ReadInto(image);
    EXPECT_EQ(image.Width(), 4);
    EXPECT_EQ(image.Height(), 2);
    EXPECT_TRUE(std::all_of(image.Pixels().begin(), image.Pixels().end(),
                            [](uint8_t b) { return b == 0; }));
    // Reading into part of an image leaves the rest.
    Texture2D part(4, 4, Color::White());
    RenderTexture::SetActive(&target);
    // Copies a 2 x 2 block to (1, 1), so x and y from 1 to 2 change and the corners stay white.
    part.ReadPixels(0, 0, 2, 2, 1, 1);
    // The active target is a local, so it is unset before it goes out of scope.
    RenderTexture::SetActive(nullptr);
    EXPECT_EQ(part.GetPixel(0, 0), Color::White());
    EXPECT_EQ(part.GetPixel(1, 1), Color::Clear());
    EXPECT_EQ(part.GetPixel(2, 2), Color::Clear());
    EXPECT_EQ(part.GetPixel(3, 3), Color::White());
}

}  // namespace
}  // namespace engine
