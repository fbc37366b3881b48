#pragma once

#include <glm/vec2.hpp>

#include "engine/render/renderer.h"
#include "engine/render/sprite.h"

namespace engine {

enum class SpriteDrawMode : int32_t { Simple = 0, Sliced = 1, Tiled = 2 };

// Draws a sprite in the world, tinted by its colour and mirrored by the flip flags (around the
// pivot). In the simple mode it has the sprite's own size; in the sliced and tiled modes it is
// stretched to its draw size (sliced keeps the sprite's borders unstretched). Draws with its
// material, or the built-in sprite material when it has none, in the transparent queue.
class SpriteRenderer : public Renderer {
    FLOSS_OBJECT(SpriteRenderer, Renderer, "Engine.SpriteRenderer")

public:
    SpriteRenderer() = default;

    Sprite* GetSprite() const { return sprite_.Get(); }
    void SetSprite(Sprite* sprite) { sprite_ = sprite; }
    const Color& GetColor() const { return color_; }
    void SetColor(const Color& color) { color_ = color; }
    bool FlipX() const { return flipX_; }
    bool FlipY() const { return flipY_; }
    void SetFlipX(bool flip) { flipX_ = flip; }
    void SetFlipY(bool flip) { flipY_ = flip; }
    SpriteDrawMode DrawMode() const { return drawMode_; }
    void SetDrawMode(SpriteDrawMode mode) { drawMode_ = mode; }
    // Size in world units used by the sliced and tiled modes.
    const glm::vec2& Size() const { return size_; }
    void SetSize(const glm::vec2& size) { size_ = size; }

    Bounds GetBounds() const override;
    DrawKind GetDrawKind() const override { return DrawKind::Dynamic; }
    void WriteGeometry(const RenderView& view, GeometryWriter& out) override;
    const Material* FallbackMaterial() const override;

    void VisitFields(FieldVisitor& v) override;

private:
    // Local rectangle (min x, min y, max x, max y) before flipping.
    glm::vec4 LocalRect() const;

    Weak<Sprite> sprite_;
    Color color_ = Color::White();
    bool flipX_ = false;
    bool flipY_ = false;
    SpriteDrawMode drawMode_ = SpriteDrawMode::Simple;
    glm::vec2 size_{1.0f};
};

}  // namespace engine
