#pragma once

#include "engine/core/text_anchor.h"

#include <memory>
#include <string>

#include "engine/render/renderer.h"
#include "engine/render/text_rasterizer.h"
#include "engine/render/texture.h"

namespace engine {

// Text in the world, facing along the object's -Z like a sprite. One line is
// characterSize x fontSize / 10 world units high; the anchor says which point of the text's box
// sits at the object's origin. The text is rasterised again only when it, its size, alignment or
// font changes.
class TextMesh : public Renderer {
    FLOSS_OBJECT(TextMesh, Renderer, "Engine.TextMesh")

public:
    TextMesh() = default;

    const std::string& Text() const { return text_; }
    void SetText(std::string text);
    int FontSize() const { return fontSize_; }
    void SetFontSize(int size);
    float CharacterSize() const { return characterSize_; }
    void SetCharacterSize(float size) { characterSize_ = size; }
    const Color& GetColor() const { return color_; }
    void SetColor(const Color& c) { color_ = c; }
    TextAnchor Anchor() const { return anchor_; }
    void SetAnchor(TextAnchor a) { anchor_ = a; }
    TextAlignment Alignment() const { return alignment_; }
    void SetAlignment(TextAlignment a);
    // Font file (under the resource root unless absolute); empty: the default font.
    const std::string& Font() const { return font_; }
    void SetFont(std::string path);

    Bounds GetBounds() const override;
    DrawKind GetDrawKind() const override { return DrawKind::Dynamic; }
    void WriteGeometry(const RenderView& view, GeometryWriter& out) override;
    const Material* FallbackMaterial() const override;

    // The rasterised text (made on demand, also for the bounds).
    const Texture2D& Image() const;

    void VisitFields(FieldVisitor& v) override;

private:
    int EffectiveFontSize() const { return fontSize_ > 0 ? fontSize_ : 13; }
    // Local rectangle (min x, min y, max x, max y) of the text's box.
    glm::vec4 LocalRect() const;

    std::string text_;
    int32_t fontSize_ = 0;
    float characterSize_ = 1.0f;
    Color color_ = Color::White();
    TextAnchor anchor_ = TextAnchor::UpperLeft;
    TextAlignment alignment_ = TextAlignment::Left;
    std::string font_;

    mutable std::unique_ptr<Texture2D> image_;
    mutable TextRasterizer::Result metrics_;
    mutable bool dirty_ = true;
};

}  // namespace engine
