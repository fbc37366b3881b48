/*
 * Draws UTF-8 text into a texture through SDL_ttf, measures it, and lists the characters a font
 * lacks. All three jobs get their font from OpenFont, which starts the library when first needed
 * and keeps each opened font by resolved path and size. The fonts, the file bytes behind them and
 * the set of reported failures are shared by the whole process. When no font can be opened,
 * callers still get a usable answer: a 1x1 texture, a zero size or an empty list.
 */
#include "engine/render/text_rasterizer.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>

#include "engine/assets/resources.h"
#include "engine/core/log.h"
#include "engine/render/texture.h"

namespace engine {

namespace {

struct Fonts {
    // Under the resource root: the game ships its font, on every platform.
    std::string defaultPath = "Fonts/floss_sans.ttf";
    // The size is part of the key because an open font has one size: the same file at 16 and at 32
    // is two entries.
    std::map<std::pair<std::string, int>, TTF_Font*> open;
    // The bytes of fonts read through the resource store, by resolved path: a font opened from
    // memory reads them for as long as it is open.
    std::map<std::string, std::string> files;
    // Resolved paths whose failure has been logged, so a text drawn every frame does not repeat
    // the message.
    std::set<std::string> reported;
    bool initialised = false;
};

Fonts& GetFonts() {
    static Fonts* fonts = new Fonts();
    return *fonts;
}

// A relative font path is a file under the resource root; an absolute one is taken as it is.
std::string ResolveFont(const std::string& path) {
    const std::filesystem::path given(path);
    return given.is_absolute() ? path : (Resources::Root() / given).string();
}

// A font under the resource root is read through its source (a folder, an archive or the
// Android package alike); an absolute path is opened from disk. Null with `error` set when
// there is no such file, `missing` telling that apart.
TTF_Font* OpenFontFile(const std::string& name, const std::string& resolved, int size,
                       bool& missing, std::string& error) {
    Fonts& f = GetFonts();
    // The test is on `name`, since `resolved` may be absolute for a relative font too, with the
    // root in front of it.
    if (std::filesystem::path(name).is_absolute()) {
        std::error_code ec;
        // The error_code overload does not throw; a path that cannot be examined counts as
        // missing.
        missing = !std::filesystem::is_regular_file(resolved, ec);
        return missing ? nullptr : TTF_OpenFont(resolved.c_str(), size);
    }
    // The bytes are kept per path, not per size, so opening a second size reads no file.
    auto file = f.files.find(resolved);
    if (file == f.files.end()) {
        // The source is asked with a tidy path and forward slashes on every platform:
        // "Fonts/./a.ttf" becomes "Fonts/a.ttf".
        const std::string relative =
            std::filesystem::path(name).lexically_normal().generic_string();
        std::string bytes;
        missing = !Resources::Source().IsFile(relative);
        // A missing file stops before Read; a failed Read leaves `missing` false, which is how
        // OpenFont tells the two apart.
        if (missing || !Resources::Source().Read(relative, bytes, error)) {
            return nullptr;
        }
        // Map entries do not move when others are added, so the pointer given to the stream below
        // stays good while the entry exists.
        file = f.files.emplace(resolved, std::move(bytes)).first;
    }
    SDL_RWops* stream =
        SDL_RWFromConstMem(file->second.data(), static_cast<int>(file->second.size()));
    // The 1 hands the stream to SDL_ttf, which closes it with the font, or at once if opening
    // fails; it must not be closed here as well.
    return stream != nullptr ? TTF_OpenFontRW(stream, 1, size) : nullptr;
}

TTF_Font* OpenFont(const std::string& name, int size) {
    Fonts& f = GetFonts();
    const std::string path = ResolveFont(name);
    if (!f.initialised) {
        // The flag is set only after success, so a failed start is tried again on the next call.
        if (TTF_Init() != 0) {
            Log::Error("Text: the font library cannot start: {}", TTF_GetError());
            return nullptr;
        }
        f.initialised = true;
    }
    const auto key = std::make_pair(path, size);
    if (auto it = f.open.find(key); it != f.open.end()) {
        return it->second;
    }
    bool missing = false;
    std::string error;
    TTF_Font* font = OpenFontFile(name, path, size, missing, error);
    if (font == nullptr) {
        // insert reports true only the first time, so a path is logged once, whatever sizes are
        // asked for.
        if (f.reported.insert(path).second) {
            if (!missing) {
                Log::Error("Text: cannot open the font {}: {}", path,
                           error.empty() ? std::string(TTF_GetError()) : error);
            } else {
                Log::Error("Text: the font file {} is missing: texts are not drawn", path);
            }
        }
        // The failure is not stored in `open`, so the next request tries the file again.
        return nullptr;
    }
    f.open.emplace(key, font);
    return font;
}

}  // namespace

const std::string& TextRasterizer::DefaultFontPath() {
    return GetFonts().defaultPath;
}

// Affects later calls that pass no font path; fonts already open stay in the cache.
void TextRasterizer::SetDefaultFontPath(std::string path) {
    GetFonts().defaultPath = std::move(path);
}

TextRasterizer::Result TextRasterizer::Render(std::string_view text, int pixelSize, Texture2D& out,
                                              TextAlignment alignment,
                                              const std::string& fontPath) {
    Result result;
    // Sizes are brought into 1 to 512 before the lookup, so 0 opens size 1 and 2000 opens size
    // 512.
    TTF_Font* font =
        OpenFont(fontPath.empty() ? DefaultFontPath() : fontPath, std::clamp(pixelSize, 1, 512));
    if (font == nullptr) {
        out.Reinitialize(1, 1);
        out.Apply();
        return result;
    }
    result.lineSkip = TTF_FontLineSkip(font);
    // Every newline adds a line, a trailing one too: "a\nb" and "a\n" both count 2, and empty text
    // counts 1.
    result.lines = 1 + static_cast<int>(std::count(text.begin(), text.end(), '\n'));
    result.ok = true;
    // Empty text is a success with valid line metrics; only the image shrinks to one pixel.
    if (text.empty()) {
        out.Reinitialize(1, 1);
        out.Apply();
        return result;
    }
    // Alignment is a setting of the shared cached font, so it is set before each render; otherwise
    // the last caller's choice would carry over.
    TTF_SetFontWrappedAlign(font, alignment == TextAlignment::Center  ? TTF_WRAPPED_ALIGN_CENTER
                                  : alignment == TextAlignment::Right ? TTF_WRAPPED_ALIGN_RIGHT
                                                                      : TTF_WRAPPED_ALIGN_LEFT);
    // A string_view need not end in NUL, which the C call below relies on.
    const std::string copy(text);
    SDL_Surface* rendered =
        TTF_RenderUTF8_Blended_Wrapped(font, copy.c_str(), SDL_Color{255, 255, 255, 255}, 0);
    if (rendered == nullptr) {
        Log::Error("Text: cannot render '{}': {}", copy, TTF_GetError());
        out.Reinitialize(1, 1);
        out.Apply();
        result.ok = false;
        return result;
    }
    // RGBA32 means the bytes R, G, B, A in memory on either endianness, the four bytes per pixel
    // the row copy counts on.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(rendered, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(rendered);
    if (rgba == nullptr) {
        out.Reinitialize(1, 1);
        out.Apply();
        result.ok = false;
        return result;
    }
    out.Reinitialize(rgba->w, rgba->h);
    // Surfaces list the top row first; textures the bottom row first.
    const auto* src = static_cast<const uint8_t*>(rgba->pixels);
    auto dst = out.MutablePixels();
    const size_t row = static_cast<size_t>(rgba->w) * 4;
    for (int y = 0; y < rgba->h; ++y) {
        std::memcpy(&dst[static_cast<size_t>(rgba->h - 1 - y) * row],
                    src + static_cast<size_t>(y) * static_cast<size_t>(rgba->pitch), row);
    }
    SDL_FreeSurface(rgba);
    out.Apply();
    return result;
}

namespace {

// The next code point of `text` from `at` (moved past it); U+FFFD for a malformed sequence.
char32_t NextCodePoint(std::string_view text, size_t& at) {
    // Made unsigned so that bytes from 0x80 up compare correctly where char is signed.
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at++);
    if (lead < 0x80) {
        return lead;
    }
    // The number of bytes that follow the lead. Stray continuation bytes and the leads 0xC0 and
    // 0xC1 give -1; 0xF5 and above come out as 2 here, so the next test turns them away
    // separately.
    const int extra = lead >= 0xF0 && lead < 0xF5 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC2 ? 1 : -1;
    if (extra < 0 || lead >= 0xF5) {
        return U'\uFFFD';
    }
    // Keeps the payload bits of the lead. For C3 A9 `extra` is 1, the mask 0x1F leaves 3, and the
    // loop makes (3 << 6) | 0x29 = 0xE9.
    char32_t code = lead & (0x3F >> extra);
    for (int i = 0; i < extra; ++i) {
        // The offending byte is not consumed, so it starts the next code point: C3 41 gives
        // U+FFFD, then 'A'.
        if (at >= text.size() || (byte(at) & 0xC0) != 0x80) {
            return U'\uFFFD';
        }
        code = (code << 6) | (byte(at++) & 0x3F);
    }
    return code;
}

}  // namespace

TextRasterizer::Coverage TextRasterizer::MissingCharacters(std::string_view text,
                                                           const std::string& fontPath) {
    Coverage coverage;
    // Whether a glyph exists does not depend on the size, so one fixed size serves every query.
    TTF_Font* font = OpenFont(fontPath.empty() ? DefaultFontPath() : fontPath, 16);
    if (font == nullptr) {
        return coverage;
    }
    // Separates "nothing is missing" from "the font did not open", as the list is empty in both
    // cases.
    coverage.ok = true;
    for (size_t at = 0; at < text.size();) {
        const char32_t code = NextCodePoint(text, at);
        // A newline is a line break, not a glyph. Each missing character is listed once, in order
        // of first appearance; malformed bytes are checked as U+FFFD.
        if (code != U'\n' && TTF_GlyphIsProvided32(font, static_cast<Uint32>(code)) == 0 &&
            coverage.missing.find(code) == std::u32string::npos) {
            coverage.missing.push_back(code);
        }
    }
    return coverage;
}

glm::ivec2 TextRasterizer::Measure(std::string_view text, int pixelSize,
                                   const std::string& fontPath) {
    if (text.empty()) {
        return {0, 0};
    }
    TTF_Font* font =
        OpenFont(fontPath.empty() ? DefaultFontPath() : fontPath, std::clamp(pixelSize, 1, 512));
    if (font == nullptr) {
        return {0, 0};
    }
    const std::string copy(text);
    // A single line can be measured without drawing it; only text with newlines pays for a render.
    if (text.find('\n') == std::string_view::npos) {
        int width = 0;
        int height = 0;
        if (TTF_SizeUTF8(font, copy.c_str(), &width, &height) != 0) {
            return {0, 0};
        }
        return {width, height};
    }
    // The wrapped renderer's line layout has its own rounding: lay it out as it does.
    SDL_Surface* rendered =
        TTF_RenderUTF8_Blended_Wrapped(font, copy.c_str(), SDL_Color{255, 255, 255, 255}, 0);
    if (rendered == nullptr) {
        return {0, 0};
    }
    const glm::ivec2 size{rendered->w, rendered->h};
    SDL_FreeSurface(rendered);
    return size;
}

void TextRasterizer::CloseFonts() {
    Fonts& f = GetFonts();
    for (auto& [key, font] : f.open) {
        TTF_CloseFont(font);
    }
    // The handles are dropped along with the fonts, or OpenFont would return closed ones. The
    // library stays started and the file bytes stay loaded, so the next request simply opens the
    // font again.
    f.open.clear();
}

}  // namespace engine
