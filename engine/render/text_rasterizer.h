#pragma once

#include <glm/vec2.hpp>

#include <string>
#include <string_view>

namespace engine {

class Texture2D;

enum class TextAlignment : int32_t { Left = 0, Center = 1, Right = 2 };

// Turns text into an image through the TrueType font library: white glyphs whose coverage is the
// alpha, so one image can be tinted to any colour when drawn. Newlines break lines. Fonts are
// opened once per file and size. Used by TextMesh and by the UI's texts.
class TextRasterizer {
public:
    struct Result {
        bool ok = false;
        int lines = 0;
        int lineSkip = 0;  // pixels from one line to the next
    };

    // The font used when none is named: a setting, by default the game's own font
    // "Fonts/floss_sans.ttf". Font paths that are not absolute are files under the resource
    // root (Resources::Root()), so every platform reads the font from its assets.
    static const std::string& DefaultFontPath();
    static void SetDefaultFontPath(std::string path);

    // Renders `text` (UTF-8) at `pixelSize` into `out` (resized to fit, then Apply'd). An empty
    // text gives a 1 x 1 transparent image. ok is false (and logged once per font) when the font
    // cannot be opened.
    static Result Render(std::string_view text, int pixelSize, Texture2D& out,
                         TextAlignment alignment = TextAlignment::Left,
                         const std::string& fontPath = {});

    struct Coverage {
        bool ok = false;         // false when the font cannot be opened
        std::u32string missing;  // characters of the text without a glyph, each once, in order
    };
    // Which characters of `text` (UTF-8; a malformed byte counts as U+FFFD) the font cannot
    // draw. Lets a check see that every text the game shows is in the font it ships.
    static Coverage MissingCharacters(std::string_view text, const std::string& fontPath = {});
    // The size in pixels of the image Render would make of `text` at `pixelSize`, without making
    // it: {0, 0} for an empty text or a font that cannot be opened.
    static glm::ivec2 Measure(std::string_view text, int pixelSize,
                              const std::string& fontPath = {});

    // Closes every font (tests, shutdown).
    static void CloseFonts();
};

}  // namespace engine
