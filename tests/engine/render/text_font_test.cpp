// The game's own font: read from the assets, drawing every text the assets show.
#include <gtest/gtest.h>
#include <yaml-cpp/yaml.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/assets/resources.h"
#include "engine/core/log.h"
#include "engine/render/text_rasterizer.h"
#include "engine/render/texture.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

// Checks the game's own font through TextRasterizer: which characters it lacks, and what happens
// when its file cannot be found. A walk over the YAML assets collects texts along with the file
// each came from, so a failed check can say where to look, and hands them one by one to
// MissingCharacters. The fixture points the resource root at the assets and closes the fonts
// around each test, because both are shared state that outlives a test.
struct FoundText {
    std::string file;
    std::string text;
};

// Every scalar stored under a "text" key (UI texts and text meshes), in every YAML file.
void CollectTexts(const YAML::Node& node, const std::string& file, std::vector<FoundText>& out) {
    // A "text" key that holds a map or a sequence is descended into like other keys. A scalar
    // under another key matches neither branch and ends the recursion.
    if (node.IsMap()) {
        for (const auto& entry : node) {
            if (entry.first.Scalar() == "text" && entry.second.IsScalar()) {
                out.push_back({file, entry.second.Scalar()});
            } else {
                CollectTexts(entry.second, file, out);
            }
        }
    } else if (node.IsSequence()) {
        for (const auto& item : node) {
            CollectTexts(item, file, out);
        }
    }
}

// Puts a space before each code so the result can follow a colon directly: U+00E9 and U+20AC give
// " U+00E9 U+20AC", and an empty list gives an empty string.
std::string Codes(const std::u32string& missing) {
    std::string out;
    for (char32_t c : missing) {
        out += fmt::format(" U+{:04X}", static_cast<uint32_t>(c));
    }
    return out;
}

class GameFont : public ::testing::Test {
protected:
    void SetUp() override {
        Resources::SetRoot(FLOSS_ASSETS_DIR);
        TextRasterizer::CloseFonts();
    }
    void TearDown() override { TextRasterizer::CloseFonts(); }
};

TEST_F(GameFont, DrawsEveryTextOfTheAssets) {
    std::vector<FoundText> texts;
    for (const auto& entry : fs::recursive_directory_iterator(FLOSS_ASSETS_DIR)) {
        if (entry.path().extension() == ".yaml") {
            const std::string file = entry.path().lexically_relative(FLOSS_ASSETS_DIR).string();
            CollectTexts(YAML::LoadFile(entry.path().string()), file, texts);
        }
    }
    // Without this flag a walk that found no texts would check nothing and still pass.
    bool sawTitle = false;
    for (const FoundText& found : texts) {
        sawTitle = sawTitle || found.text == "FLOSS RUN";
        const TextRasterizer::Coverage coverage = TextRasterizer::MissingCharacters(found.text);
        ASSERT_TRUE(coverage.ok) << "the game's font does not open";
        EXPECT_TRUE(coverage.missing.empty())
            << found.file << ": '" << found.text
            << "' has characters the font lacks:" << Codes(coverage.missing)
            << " (run tools/make_font.py)";
    }
    EXPECT_TRUE(sawTitle) << "the walk over the assets found no title text";
}

TEST_F(GameFont, DrawsBasicLatinAndSaysWhatItLacks) {
    std::string latin;
    for (char c = 0x20; c < 0x7F; ++c) {
        latin += c;
    }
    struct Case {
        std::string text;
        std::u32string missing;
    };
    // The last text is split into two literals because a hex escape takes in the hex digits that
    // follow it, and the b after \x80 is one. Its two broken sequences both count as U+FFFD,
    // listed once.
    const Case cases[] = {
        {latin, U""},
        {"Level 12: 100%\n(again)", U""},
        // Outside the subset (the whole font has both); each named once.
        {"caf\xC3\xA9 \xE2\x82\xAC \xC3\xA9", U"\u00E9\u20AC"},
        // A lone continuation byte and a cut-off sequence cannot be drawn either.
        {"a\x80"
         "b\xE2\x82",
         U"\uFFFD"},
    };
    for (const Case& c : cases) {
        const TextRasterizer::Coverage coverage = TextRasterizer::MissingCharacters(c.text);
        ASSERT_TRUE(coverage.ok);
        EXPECT_EQ(Codes(coverage.missing), Codes(c.missing)) << c.text;
    }
}

TEST_F(GameFont, ComesFromTheResourceRootAndAMissingOneIsNamed) {
    Texture2D image;
    EXPECT_TRUE(TextRasterizer::Render("TAP TO START", 24, image).ok);
    EXPECT_GT(image.Width(), 1);

    const fs::path empty = fs::path(FLOSS_TEST_OUTPUT) / "font-test-empty-root";
    fs::create_directories(empty);
    Resources::SetRoot(empty);
    // Closed after the root changes, so the next draw has to look for the file under the new root.
    TextRasterizer::CloseFonts();
    LogCapture log;
    EXPECT_FALSE(TextRasterizer::Render("TAP TO START", 24, image).ok);
    EXPECT_FALSE(TextRasterizer::MissingCharacters("TAP").ok);
    EXPECT_TRUE(log.Contains((empty / "Fonts/floss_sans.ttf").string() + " is missing"))
        << "the error names the file it looked for";
    Resources::SetRoot(FLOSS_ASSETS_DIR);
    fs::remove_all(empty);
}

}  // namespace
}  // namespace engine
