/*
 * Turns a sprite into world-space quads each time geometry is asked for, one quad normally and
 * nine when borders are kept. LocalRect() places the picture around the pivot for both the bounds
 * and the drawing. Flip and the object's transform are then applied to each corner, and the
 * sprite's own texture is handed over with the geometry.
 */
#include "engine/render/sprite_renderer.h"

#include "engine/core/fields.h"
#include "engine/core/scene_object.h"
#include "engine/render/asset_fields.h"
#include "engine/render/builtin_resources.h"

namespace engine {

glm::vec4 SpriteRenderer::LocalRect() const {
    const Sprite* sprite = sprite_.Get();
    if (sprite == nullptr) {
        return glm::vec4(0.0f);
    }
    // Only the simple mode follows the sprite's pixels per unit; the other modes use size_,
    // whatever the rectangle's shape.
    const glm::vec2 size = drawMode_ == SpriteDrawMode::Simple ? sprite->Size() : size_;
    const glm::vec2 lo = -sprite->Pivot() * size;
    return {lo.x, lo.y, lo.x + size.x, lo.y + size.y};
}

Bounds SpriteRenderer::GetBounds() const {
    const glm::vec4 r = LocalRect();
    const Bounds local = Bounds::FromMinMax({r.x, r.y, 0.0f}, {r.z, r.w, 0.0f});
    return local.Transformed(GetTransform().LocalToWorldMatrix());
}

const Material* SpriteRenderer::FallbackMaterial() const {
    return &BuiltinResources::SpriteMaterial();
}

void SpriteRenderer::WriteGeometry(const RenderView& /*view*/, GeometryWriter& out) {
    const Sprite* sprite = sprite_.Get();
    if (sprite == nullptr) {
        return;
    }
    out.mainTexture = sprite->GetTexture();
    const glm::mat4 m = GetTransform().LocalToWorldMatrix();
    // Flipping negates local coordinates before the transform, which mirrors around the pivot
    // because the pivot is at local zero. The texture coordinates stay as they are and travel with
    // their corners.
    const float fx = flipX_ ? -1.0f : 1.0f;
    const float fy = flipY_ ? -1.0f : 1.0f;
    auto place = [&](float x, float y) {
        return glm::vec3(m * glm::vec4(x * fx, y * fy, 0.0f, 1.0f));
    };
    const glm::vec4 r = LocalRect();
    const glm::vec4 uv = sprite->UVRect();
    // Borders are in pixels; dividing by pixels per unit brings them to the local units of
    // LocalRect().
    const glm::vec4 border = sprite->Border() / sprite->PixelsPerUnit();
    // Tiled mode, and sliced mode without a positive border, take the single stretched quad below.
    const bool sliced = drawMode_ == SpriteDrawMode::Sliced &&
                        (border.x > 0 || border.y > 0 || border.z > 0 || border.w > 0);
    if (!sliced) {
        const glm::vec3 corners[4] = {place(r.x, r.y), place(r.x, r.w), place(r.z, r.w),
                                      place(r.z, r.y)};
        out.geometry.AddQuad(corners, uv, color_);
        return;
    }
    // Nine patches: borders keep their size, the middle stretches.
    const glm::vec2 texel = glm::vec2(uv.z - uv.x, uv.w - uv.y) / sprite->Size();
    // The grid lines run from left to right and bottom to top. Positions step in by the border in
    // world units, and texture coordinates by the same border converted through the sprite's
    // natural size. For a 64 pixel wide sprite covering its texture at 100 pixels per unit, a 16
    // pixel border is 0.16 units, and 0.16 / 0.64 puts the inner u at 0.25 however wide the sprite
    // is drawn.
    const float xs[4] = {r.x, r.x + border.x, r.z - border.z, r.z};
    const float ys[4] = {r.y, r.y + border.y, r.w - border.w, r.w};
    const float us[4] = {uv.x, uv.x + border.x * texel.x, uv.z - border.z * texel.x, uv.z};
    const float vs[4] = {uv.y, uv.y + border.y * texel.y, uv.w - border.w * texel.y, uv.w};
    for (int j = 0; j < 3; ++j) {
        for (int i = 0; i < 3; ++i) {
            const glm::vec3 corners[4] = {place(xs[i], ys[j]), place(xs[i], ys[j + 1]),
                                          place(xs[i + 1], ys[j + 1]), place(xs[i + 1], ys[j])};
            out.geometry.AddQuad(corners, {us[i], vs[j], us[i + 1], vs[j + 1]}, color_);
        }
    }
}

void SpriteRenderer::VisitFields(FieldVisitor& v) {
    Super::VisitFields(v);
    AssetField(v, "sprite", sprite_);
    Field(v, "color", color_);
    Field(v, "flipX", flipX_);
    Field(v, "flipY", flipY_);
    Field(v, "drawMode", drawMode_);
    Field(v, "size", size_);
}

}  // namespace engine
