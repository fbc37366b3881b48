/*
 * Draws text as one textured quad whose image is rasterised lazily. Setters that change the
 * image's pixels mark it dirty, and Image() renders it again on the next request from the bounds
 * or the drawing. Colour, anchor and character size only affect the quad, so changing them costs
 * no rasterising. The metrics are valid only after Image() has run.
 */
#include "engine/render/text_mesh.h"

#include <algorithm>

#include "engine/core/fields.h"
#include "engine/core/scene_object.h"
#include "engine/render/builtin_resources.h"

namespace engine {

namespace {
// Glyphs are rasterised at least this large so small world text stays sharp.
constexpr int kMinimumRasterSize = 32;
}  // namespace

void TextMesh::SetText(std::string text) {
    if (text != text_) {
        text_ = std::move(text);
        dirty_ = true;
    }
}

void TextMesh::SetFontSize(int size) {
    if (size != fontSize_) {
        fontSize_ = size;
        dirty_ = true;
    }
}

void TextMesh::SetAlignment(TextAlignment a) {
    if (a != alignment_) {
        alignment_ = a;
        dirty_ = true;
    }
}

void TextMesh::SetFont(std::string path) {
    if (path != font_) {
        font_ = std::move(path);
        dirty_ = true;
    }
}

// Const because bounds need it too; the cached image, metrics and flag are mutable. The texture
// object is created once and refilled in place, so its address stays the same across text changes.
// A failed render also clears the flag and is not tried again until something marks the text
// dirty.
const Texture2D& TextMesh::Image() const {
    if (!image_) {
        image_ = std::make_unique<Texture2D>();
    }
    if (dirty_) {
        const int raster = std::max(EffectiveFontSize(), kMinimumRasterSize);
        metrics_ = TextRasterizer::Render(text_, raster, *image_, alignment_, font_);
        dirty_ = false;
    }
    return *image_;
}

glm::vec4 TextMesh::LocalRect() const {
    if (text_.empty()) {
        return glm::vec4(0.0f);
    }
    Image();  // the size comes from the rasterised text
    if (metrics_.lineSkip <= 0) {
        return glm::vec4(0.0f);
    }
    // World height depends on the requested font size, not the raster size. With character size 1
    // and the fallback size 13 a line is 1.3 units high, although it is rasterised at 32 pixels.
    // If the line skip is then 38 pixels, an image 76 pixels high measures 2.6 units.
    const float lineHeight = characterSize_ * static_cast<float>(EffectiveFontSize()) * 0.1f;
    const float perPixel = lineHeight / static_cast<float>(metrics_.lineSkip);
    const float w = static_cast<float>(image_->Width()) * perPixel;
    const float h = static_cast<float>(image_->Height()) * perPixel;
    // The anchor's value encodes column and row as a % 3 and a / 3. Value 4 gives 0.5 and 0.5, so
    // the box is centred on the origin; value 0 gives fx 0 and fy 1, so the box extends right and
    // down.
    const int a = static_cast<int>(anchor_);
    const float fx = static_cast<float>(a % 3) * 0.5f;         // 0 left, 0.5 centre, 1 right
    const float fy = 1.0f - static_cast<float>(a / 3) * 0.5f;  // 1 upper, 0.5 middle, 0 lower
    return {-fx * w, -fy * h, (1.0f - fx) * w, (1.0f - fy) * h};
}

Bounds TextMesh::GetBounds() const {
    const glm::vec4 r = LocalRect();
    return Bounds::FromMinMax({r.x, r.y, 0.0f}, {r.z, r.w, 0.0f})
        .Transformed(GetTransform().LocalToWorldMatrix());
}

const Material* TextMesh::FallbackMaterial() const {
    return &BuiltinResources::SpriteMaterial();
}

void TextMesh::WriteGeometry(const RenderView& /*view*/, GeometryWriter& out) {
    if (text_.empty()) {
        return;
    }
    const Texture2D& image = Image();
    // Checked after Image(), which refreshes the metrics; a failed render leaves only a 1 x 1
    // placeholder, so nothing is drawn.
    if (!metrics_.ok) {
        return;
    }
    out.mainTexture = &image;
    const glm::vec4 r = LocalRect();
    const glm::mat4 m = GetTransform().LocalToWorldMatrix();
    auto place = [&](float x, float y) { return glm::vec3(m * glm::vec4(x, y, 0.0f, 1.0f)); };
    const glm::vec3 corners[4] = {place(r.x, r.y), place(r.x, r.w), place(r.z, r.w),
                                  place(r.z, r.y)};
    out.geometry.AddQuad(corners, {0, 0, 1, 1}, color_);
}

void TextMesh::VisitFields(FieldVisitor& v) {
    Super::VisitFields(v);
    Field(v, "text", text_);
    Field(v, "fontSize", fontSize_);
    Field(v, "characterSize", characterSize_);
    Field(v, "color", color_);
    Field(v, "anchor", anchor_);
    Field(v, "alignment", alignment_);
    Field(v, "font", font_);
    // The visitor may have written the fields without going through the setters, so the image is
    // rendered again whether or not they changed.
    dirty_ = true;
}

}  // namespace engine
