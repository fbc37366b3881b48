/*
 * Turns the laid-out graphics of every root canvas into textured quads and triangle fans on a draw
 * list. BuildUi runs a frame: it advances the frame counter, updates the layouts, then walks the
 * canvases and their graphics in draw order and picks a drawing method by type. Images may be cut
 * down to their fill amount, either as a smaller quad or as a fan around a pivot. Texts go through
 * texts_, a cache of rasterised images stamped with the frame that used them; entries without the
 * current stamp are erased at the end. InstallUiRenderer and UninstallUiRenderer attach and detach
 * the single shared instance.
 */
#include "engine/ui/ui_renderer.h"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>
#include <glm/mat3x3.hpp>
#include <glm/vec3.hpp>

#include "engine/render/render_system.h"
#include "engine/render/sprite.h"
#include "engine/render/texture.h"
#include "engine/ui/graphic.h"
#include "engine/ui/image.h"
#include "engine/ui/raw_image.h"
#include "engine/ui/ui_canvas.h"
#include "engine/ui/ui_text.h"

namespace engine {
namespace {

constexpr float kPi = 3.14159265358979f;

glm::vec3 ToScreen(const glm::mat3& m, glm::vec2 p) {
    // The third component of 1 makes the matrix's translation apply to the point.
    const glm::vec3 s = m * glm::vec3(p, 1.0f);
    return {s.x, s.y, 0.0f};
}

Color Tinted(const Graphic& g) {
    Color c = g.GetColor();
    c.a *= g.GroupAlpha();
    return c;
}

// The rectangle `r` of own space, through the screen matrix `m`.
void AddRectQuad(UiDrawList& out, const glm::mat3& m, const Rect& r, const glm::vec4& uv,
                 const Color& color, const Texture* texture) {
    // With y pointing up, the corners run bottom left, top left, top right, bottom right. AddText
    // passes its corners in the same order.
    const glm::vec3 corners[4] = {ToScreen(m, {r.x, r.y}), ToScreen(m, {r.x, r.y + r.height}),
                                  ToScreen(m, {r.x + r.width, r.y + r.height}),
                                  ToScreen(m, {r.x + r.width, r.y})};
    out.AddQuad(corners, uv, color, texture);
}

// Where a ray from `from` (inside or on the edge of `r`) at `angle` leaves the rectangle.
glm::vec2 RayToEdge(const Rect& r, glm::vec2 from, float angle) {
    // The ray can only leave through a side it heads towards, so the nearest of those at most two
    // sides gives the distance. In a 100 by 50 rectangle, a ray from the centre at 45 degrees
    // reaches the top after 35.4 and the right side after 70.7, so it leaves at the top, at (75,
    // 50).
    const glm::vec2 d(std::cos(angle), std::sin(angle));
    // The cosine of a float right angle is a tiny negative number, not zero. Without this
    // threshold a ray going straight up from a pivot on the left edge would count as heading left
    // and stop at distance 0.
    constexpr float kEps = 1e-6f;
    float t = 1e30f;
    if (d.x > kEps)
        t = std::min(t, (r.x + r.width - from.x) / d.x);
    if (d.x < -kEps)
        t = std::min(t, (r.x - from.x) / d.x);
    if (d.y > kEps)
        t = std::min(t, (r.y + r.height - from.y) / d.y);
    if (d.y < -kEps)
        t = std::min(t, (r.y - from.y) / d.y);
    return from + d * t;
}

// A fan from `pivot` sweeping `sweep` radians from `start` (direction `sign`) to the rectangle's
// edges. The rectangle's corners inside the sweep are fan points too, so every triangle's outer
// edge lies on one side of the rectangle and the cut is exact.
void AddRadialFill(UiDrawList& out, const glm::mat3& m, const Rect& r, const glm::vec4& uv,
                   const Color& color, const Texture* texture, glm::vec2 pivot, float start,
                   float sign, float sweep) {
    // Room for the start, up to four corners and the end of the sweep.
    float stops[6];
    int count = 0;
    stops[count++] = 0.0f;
    const glm::vec2 corners[4] = {r.Min(), {r.x, r.y + r.height}, r.Max(), {r.x + r.width, r.y}};
    for (const glm::vec2& c : corners) {
        const glm::vec2 d = c - pivot;
        // A corner that is itself the pivot, as in a Radial90 fill, has no direction to sort by.
        if (std::abs(d.x) < 1e-6f && std::abs(d.y) < 1e-6f) {
            continue;
        }
        // The offset is the angle from the start measured along the sweep. fmod keeps the sign of
        // its input, so negative results are moved up by a full turn: sweeping clockwise from 90
        // degrees, a corner at 45 has offset 45, while one at 135 gives -45 and becomes 315.
        float offset = std::fmod((std::atan2(d.y, d.x) - start) * sign, 2 * kPi);
        if (offset < 0)
            offset += 2 * kPi;
        // Corners at either end of the sweep are left out, since the first and last stops already
        // cover them and a repeat would add an empty triangle.
        if (offset > 1e-5f && offset < sweep - 1e-5f) {
            // Kept in order as they come (at most four).
            int i = count++;
            // Stopping at index 1 keeps the sweep's start in front.
            for (; i > 1 && stops[i - 1] > offset; --i) {
                stops[i] = stops[i - 1];
            }
            stops[i] = offset;
        }
    }
    // A quarter of a Radial360 fill on a square, clockwise from the top, has stops at 0, 45 and 90
    // degrees and so becomes two triangles.
    stops[count++] = sweep;

    // Maps a point of the rectangle to the same relative place in uv, whose xy is the low corner
    // and zw the high one. A rectangle without width or height uses the low side instead of
    // dividing by zero.
    const auto uvAt = [&](glm::vec2 p) {
        const float fx = r.width != 0 ? (p.x - r.x) / r.width : 0.0f;
        const float fy = r.height != 0 ? (p.y - r.y) / r.height : 0.0f;
        return glm::vec2(uv.x + (uv.z - uv.x) * fx, uv.y + (uv.w - uv.y) * fy);
    };
    out.SetTexture(texture);
    const uint32_t centre = out.AddVertex(ToScreen(m, pivot), uvAt(pivot), color);
    uint32_t previous = 0;
    for (int i = 0; i < count; ++i) {
        const glm::vec2 p = RayToEdge(r, pivot, start + sign * stops[i]);
        const uint32_t v = out.AddVertex(ToScreen(m, p), uvAt(p), color);
        if (i > 0) {
            out.AddTriangle(centre, previous, v);
        }
        previous = v;
    }
}

TextAlignment HorizontalOf(TextAnchor a) {
    // Anchors are numbered row by row with three columns each, so the remainder is the column: 5
    // gives 2, the right one. UIText::Place splits the anchor the same way.
    switch (static_cast<int>(a) % 3) {
        case 1:
            return TextAlignment::Center;
        case 2:
            return TextAlignment::Right;
        default:
            return TextAlignment::Left;
    }
}

uint64_t KeyOf(ObjectId id) {
    // Slot 2 with generation 5 becomes 0x200000005. Ids that differ only in generation get
    // separate cache entries.
    return (static_cast<uint64_t>(id.slot) << 32) | id.generation;
}

}  // namespace

UiRenderer& UiRenderer::Instance() {
    static UiRenderer renderer;
    return renderer;
}

void UiRenderer::BuildUi(const RenderView& /*view*/, UiDrawList& out) {
    // Advanced before any text is drawn, so that the stamps AddText sets match the comparison at
    // the end.
    ++frame_;
    // The graphics lists, matrices, rectangles and group alphas read below are all written by this
    // layout.
    UICanvas::UpdateAllLayouts();
    for (const UICanvas* canvas : UICanvas::RootCanvases()) {
        for (const Graphic* g : canvas->Graphics()) {
            if (const auto* image = dynamic_cast<const Image*>(g)) {
                AddImage(*image, out);
            } else if (const auto* raw = dynamic_cast<const RawImage*>(g)) {
                AddRawImage(*raw, out);
            } else if (const auto* text = dynamic_cast<const UIText*>(g)) {
                AddText(*text, out);
            }
        }
    }
    // Texts not drawn this frame (destroyed, disabled) give their images back.
    std::erase_if(texts_, [this](const auto& kv) { return kv.second.frame != frame_; });
}

void UiRenderer::AddImage(const Image& image, UiDrawList& out) {
    const Color color = Tinted(image);
    if (color.a <= 0) {
        return;
    }
    const Sprite* sprite = image.ActiveSprite();
    const Texture* texture = sprite ? sprite->GetTexture() : nullptr;
    const glm::vec4 uv = sprite ? sprite->UVRect() : glm::vec4(0, 0, 1, 1);
    const glm::mat3& m = image.ScreenMatrix();
    const Rect& r = image.LayoutRect();
    // A fill amount of 1 or more takes the plain quad, so the code below only cuts amounts below
    // 1.
    if (image.GetImageType() != Image::ImageType::Filled || image.FillAmount() >= 1.0f) {
        AddRectQuad(out, m, r, uv, color, texture);
        return;
    }
    const float amount = image.FillAmount();
    if (amount <= 0) {
        return;
    }
    const int origin = image.FillOrigin();
    switch (image.GetFillMethod()) {
        case Image::FillMethod::Horizontal:
        case Image::FillMethod::Vertical: {
            const bool horizontal = image.GetFillMethod() == Image::FillMethod::Horizontal;
            // Origin 1 (right, top) fills from the far end.
            const float lo = origin == 1 ? 1.0f - amount : 0.0f;
            const float hi = origin == 1 ? 1.0f : amount;
            Rect part = r;
            glm::vec4 partUv = uv;
            // Position and uv are cut by the same fractions, so the picture is cropped and not
            // squeezed. For an amount of 0.25 from origin 1, a 100 wide image keeps its last 25
            // units and the last quarter of its uv range.
            if (horizontal) {
                part.x = r.x + r.width * lo;
                part.width = r.width * (hi - lo);
                partUv.x = uv.x + (uv.z - uv.x) * lo;
                partUv.z = uv.x + (uv.z - uv.x) * hi;
            } else {
                part.y = r.y + r.height * lo;
                part.height = r.height * (hi - lo);
                partUv.y = uv.y + (uv.w - uv.y) * lo;
                partUv.w = uv.y + (uv.w - uv.y) * hi;
            }
            AddRectQuad(out, m, part, partUv, color, texture);
            return;
        }
        case Image::FillMethod::Radial90:
        case Image::FillMethod::Radial180:
        case Image::FillMethod::Radial360:
            break;
    }
    // Radial fills: a pivot, the angles the rectangle spans around it, and the start of the sweep
    // (clockwise sweeps start at the far end of that span).
    const int o = ((origin % 4) + 4) % 4;
    // Angles grow counterclockwise with y up, so a clockwise sweep counts down.
    const float sign = image.FillClockwise() ? -1.0f : 1.0f;
    glm::vec2 pivot = r.Center();
    float lo = 0;
    float range = 2 * kPi;
    float start = 0;
    if (image.GetFillMethod() == Image::FillMethod::Radial360) {
        // Origins: bottom, left, top, right.
        constexpr float kDirections[4] = {-0.5f * kPi, kPi, 0.5f * kPi, 0.0f};
        start = kDirections[o];
    } else {
        if (image.GetFillMethod() == Image::FillMethod::Radial90) {
            // Corners: bottom left, top left, top right, bottom right.
            const glm::vec2 pivots[4] = {
                r.Min(), {r.x, r.y + r.height}, r.Max(), {r.x + r.width, r.y}};
            pivot = pivots[o];
            range = 0.5f * kPi;
        } else {
            // Edges: bottom, left, top, right.
            const glm::vec2 c = r.Center();
            const glm::vec2 pivots[4] = {
                {c.x, r.y}, {r.x, c.y}, {c.x, r.y + r.height}, {r.x + r.width, c.y}};
            pivot = pivots[o];
            range = kPi;
        }
        // The lowest angle at which the rectangle is seen from each pivot. One table serves both
        // methods: the bottom left corner sees 0 to 90 degrees and the bottom edge 0 to 180; the
        // top left corner sees -90 to 0 and the left edge -90 to 90.
        constexpr float kLows[4] = {0.0f, -0.5f * kPi, kPi, 0.5f * kPi};
        lo = kLows[o];
        start = image.FillClockwise() ? lo + range : lo;
    }
    // A half-filled Radial180 from the bottom, clockwise, starts at 180 degrees and sweeps 90 to
    // straight up, which covers the left half.
    AddRadialFill(out, m, r, uv, color, texture, pivot, start, sign, range * amount);
}

void UiRenderer::AddRawImage(const RawImage& image, UiDrawList& out) {
    const Color color = Tinted(image);
    if (color.a <= 0) {
        return;
    }
    const Rect& u = image.UvRect();
    // The uv rectangle is stored as a corner and a size, while the quad takes two opposite
    // corners.
    AddRectQuad(out, image.ScreenMatrix(), image.LayoutRect(),
                {u.x, u.y, u.x + u.width, u.y + u.height}, color, image.GetTexture());
}

void UiRenderer::AddText(const UIText& text, UiDrawList& out) {
    const Color color = Tinted(text);
    // Returning before the entry is stamped means a text that is hidden this way loses its cached
    // image at the end of the frame and is rasterised again when it reappears.
    if (text.GetText().empty() || color.a <= 0 || text.FontSize() <= 0) {
        return;
    }
    // Rasterise at the size the text has on screen, so one texel is one pixel.
    const glm::mat3& m = text.ScreenMatrix();
    // The length of the first column is the number of pixels per unit along the text's x axis,
    // whatever its rotation.
    const float scale = glm::length(glm::vec2(m[0]));
    if (scale <= 0) {
        return;
    }
    const int pixelSize = text.PixelSize(scale);
    if (pixelSize <= 0) {
        return;
    }
    const TextAlignment alignment = HorizontalOf(text.Alignment());

    // Creates an empty entry for a text seen for the first time; the stamp below keeps it through
    // this frame's cleanup.
    TextEntry& entry = texts_[KeyOf(text.Id())];
    entry.frame = frame_;
    // Colour is missing from this check because it is applied to the quad, so fading or tinting a
    // text does not rasterise it again.
    if (!entry.image || entry.pixelSize != pixelSize || entry.alignment != alignment ||
        entry.text != text.GetText()) {
        if (!entry.image) {
            // The draw list is given this texture's address. Owning it through a pointer keeps
            // that address fixed when the map grows, and later redraws reuse the same object.
            entry.image = std::make_unique<Texture2D>();
        }
        entry.text = text.GetText();
        entry.pixelSize = pixelSize;
        entry.alignment = alignment;
        TextRasterizer::Render(entry.text, pixelSize, *entry.image, alignment);
    }
    const Texture2D& image = *entry.image;

    // Place the image (in own units) inside the rectangle by the anchor.
    const Rect placed = UIText::Place(
        text.LayoutRect(), text.Alignment(),
        glm::vec2(static_cast<float>(image.Width()), static_cast<float>(image.Height())) / scale);
    // The image size was divided by the scale to get own units, and the matrix multiplies it back:
    // 200 pixels at scale 2 are placed as 100 units and cover 200 pixels again.
    const float x = placed.x;
    const float y = placed.y;
    const float w = placed.width;
    const float h = placed.height;
    glm::vec3 corners[4] = {ToScreen(m, {x, y}), ToScreen(m, {x, y + h}),
                            ToScreen(m, {x + w, y + h}), ToScreen(m, {x + w, y})};
    // Whole pixels keep the glyphs sharp.
    const glm::vec3 snap =
        glm::vec3(std::round(corners[0].x), std::round(corners[0].y), 0) - corners[0];
    // All corners move by the same amount, so the size is unchanged. A first corner at (10.4,
    // 20.6) shifts the quad by (-0.4, 0.4).
    for (glm::vec3& c : corners) {
        c += snap;
    }
    out.AddQuad(corners, {0, 0, 1, 1}, color, &image);
}

namespace {
// Shared by the two functions below, so that repeated calls of either have no further effect.
bool installed = false;
}

void InstallUiRenderer() {
    if (!installed) {
        RenderSystem::Instance().AddUiLayer(UiRenderer::Instance(), nullptr);
        installed = true;
    }
}

void UninstallUiRenderer() {
    if (installed) {
        RenderSystem::Instance().RemoveUiLayer(UiRenderer::Instance());
        // The instance is static and would otherwise hold its text images until the program exits.
        // The layer is removed first, so the images go only after it is detached.
        UiRenderer::Instance().ClearTextCache();
        installed = false;
    }
}

}  // namespace engine
