#include "app/boot/failure_screen.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <vector>

#include "engine/render/texture.h"

namespace Quoriel::Application::Boot {
namespace {

TEST(FailureScreenTest, WrapLinesBreaksAtSpacesAndInsideWordsLongerThanALine) {
    struct Case {
        const char* text;
        size_t width;
        const char* wrapped;
    };
    for (const Case& c : {Case{"a bc def", 4, "a bc\ndef"},
                          {"a bc def", 80, "a bc def"},
                          {"abcdefghij", 4, "abcd\nefgh\nij"},
                          {"one\ntwo three", 5, "one\ntwo\nthree"},
                          {"  lead  and  gaps ", 20, "lead and gaps"},
                          {"", 4, ""}}) {
        EXPECT_EQ(WrapLines(c.text, c.width), c.wrapped) << '"' << c.text << "\", " << c.width;
    }
}

// The picture a window run of a boot that stops leaves (drawn by the test before this one):
// the message on the plate, not the preloader.
TEST(FailureScreenTest, AWindowShowsTheMessageAndAQuitButton) {
    std::ifstream in(FLOSS_FAILURE_SHOT, std::ios::binary);
    ASSERT_TRUE(in) << FLOSS_FAILURE_SHOT;
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
    std::string error;
    auto image = engine::Texture2D::FromPNG(bytes, &error);
    ASSERT_NE(image, nullptr) << error;
    const int w = image->Width();
    const int h = image->Height();
    // Counts white text pixels and plate pixels in a band of rows (fractions of the height from
    // the top).
    auto count = [&](float top, float bottom, auto&& is) {
        int n = 0;
        for (int y = static_cast<int>(top * h); y < static_cast<int>(bottom * h); ++y) {
            for (int x = 0; x < w; ++x) {
                n += is(image->GetPixel(x, h - 1 - y)) ? 1 : 0;
            }
        }
        return n;
    };
    auto white = [](const engine::Color& c) { return c.r > 0.9f && c.g > 0.9f && c.b > 0.9f; };
    auto plate = [](const engine::Color& c) {
        return std::abs(c.r - 0.16f) < 0.03f && std::abs(c.g - 0.05f) < 0.03f &&
               std::abs(c.b - 0.08f) < 0.03f;
    };
    EXPECT_GT(count(0.24f, 0.36f, white), 500) << "the message's lines";
    EXPECT_GT(count(0.12f, 0.22f, white), 500) << "the title";
    EXPECT_EQ(count(0.40f, 0.70f, white), 0) << "nothing below the message";
    EXPECT_GT(count(0.40f, 0.70f, plate), w * h * 0.3f * 0.99f) << "the plate covers the game";
    const engine::Color button = image->GetPixel(w / 2 - w / 6, static_cast<int>(h * 0.15f));
    EXPECT_GT(button.r, 0.7f) << "the quit button";
    EXPECT_LT(button.g, 0.4f);
}

}  // namespace
}  // namespace Quoriel::Application::Boot
