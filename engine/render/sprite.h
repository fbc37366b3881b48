#pragma once

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>
#include <memory>

#include "engine/assets/asset.h"
#include "engine/render/bounds.h"
#include "engine/render/texture.h"

namespace engine {

// A rectangle of a texture drawn as a flat picture: by sprite renderers in the world and by UI
// images. Its size in world units is its rectangle in pixels divided by `pixelsPerUnit`; the
// pivot (0..1 across the rectangle) is its origin. A sprite file is a data asset over a texture:
//
//   type: Engine.Sprite
//   fields: {texture: Sprites/Textures/button, rect: [0, 0, 64, 64], pivot: [0.5, 0.5]}
//
// A zero-sized rectangle means the whole texture. Any texture also has its whole-image sprite
// (Texture2D::DefaultSprite).
class Sprite : public DataAsset {
    FLOSS_OBJECT(Sprite, DataAsset, "Engine.Sprite")

public:
    Sprite() = default;
    static std::unique_ptr<Sprite> Create(Texture2D* texture, const glm::vec4& rect = glm::vec4(0),
                                          const glm::vec2& pivot = glm::vec2(0.5f),
                                          float pixelsPerUnit = 100.0f);

    Texture2D* GetTexture() const { return texture_.Get(); }
    void SetTexture(Texture2D* texture) { texture_ = texture; }
    // x, y, width, height in pixels from the texture's bottom left.
    glm::vec4 Rect() const;
    void SetRect(const glm::vec4& rect) { rect_ = rect; }
    const glm::vec2& Pivot() const { return pivot_; }
    void SetPivot(const glm::vec2& pivot) { pivot_ = pivot; }
    float PixelsPerUnit() const { return pixelsPerUnit_; }
    void SetPixelsPerUnit(float ppu) { pixelsPerUnit_ = ppu > 0 ? ppu : 100.0f; }
    // Border widths in pixels (left, bottom, right, top) kept as they are when the sprite is
    // stretched (sliced drawing).
    const glm::vec4& Border() const { return border_; }
    void SetBorder(const glm::vec4& border) { border_ = border; }

    // Size in world units.
    glm::vec2 Size() const;
    // Local bounds around the pivot, in world units (z extent 0).
    Bounds GetBounds() const;
    // Texture coordinates of the rectangle: (u0, v0, u1, v1).
    glm::vec4 UVRect() const;

    void VisitFields(FieldVisitor& v) override;

private:
    Weak<Texture2D> texture_;
    glm::vec4 rect_{0.0f};
    glm::vec2 pivot_{0.5f};
    float pixelsPerUnit_ = 100.0f;
    glm::vec4 border_{0.0f};
};

}  // namespace engine
