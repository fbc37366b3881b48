#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

#include "engine/render/text_rasterizer.h"
#include "engine/render/texture.h"
#include "engine/render/ui_draw_list.h"
#include "engine/ui/rect.h"

namespace engine {

class Image;
class RawImage;
class UIText;

// Draws every root canvas on the screen, over the cameras: a screen UI layer (pixels from the
// bottom left) that lays the canvases out and adds their graphics bottom first. Images show their
// active sprite (plain colour without one), filled images the part their fill amount leaves;
// raw images their texture's uv rectangle; texts an image of the text rasterised at the size it
// has on screen, kept per text object and redrawn only when the text, size or alignment change.
// Colours are multiplied by the canvas groups' alpha.
class UiRenderer final : public UiLayer {
public:
    static UiRenderer& Instance();

    void BuildUi(const RenderView& view, UiDrawList& out) override;

    // Drops every cached text image (tests, font changes).
    void ClearTextCache() { texts_.clear(); }
    size_t CachedTextCount() const { return texts_.size(); }

private:
    struct TextEntry {
        std::string text;
        int pixelSize = 0;
        TextAlignment alignment = TextAlignment::Left;
        uint64_t frame = 0;
        std::unique_ptr<Texture2D> image;
    };

    void AddImage(const Image& image, UiDrawList& out);
    void AddRawImage(const RawImage& image, UiDrawList& out);
    void AddText(const UIText& text, UiDrawList& out);

    std::unordered_map<uint64_t, TextEntry> texts_;
    uint64_t frame_ = 0;
};

// Registers the UI renderer with the render system as a screen layer (once).
void InstallUiRenderer();
void UninstallUiRenderer();

}  // namespace engine
