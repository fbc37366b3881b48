/*
 * Chooses the pixel size a text is rasterised at and places the resulting image in the text's
 * rectangle. PixelSize is the entry point: it rejects texts with nothing to draw and, for best
 * fit, remembers the result of ComputePixelSize, which measures the text until it fits. DrawnRect
 * combines that size with Place, the same two steps the renderer uses, so both arrive at the same
 * rectangle. The layout rectangle and screen matrix have to be up to date before either is asked.
 */
#include "engine/ui/ui_text.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>

#include "engine/core/fields.h"
#include "engine/render/text_rasterizer.h"

namespace engine {

int UIText::PixelSize(float pixelsPerUnit) const {
    // Zero tells callers there is nothing to draw. The negated comparison also rejects a NaN
    // scale, which a plain <= 0 would let through.
    if (text_.empty() || fontSize_ <= 0 || !(pixelsPerUnit > 0)) {
        return 0;
    }
    if (!bestFit_) {
        return ComputePixelSize(pixelsPerUnit);
    }
    const glm::vec2 rect = LayoutRect().Size();
    // The key has to cover every input the search in ComputePixelSize reads, or a change to one
    // would leave an old size in use.
    if (fit_.pixels <= 0 || fit_.text != text_ || fit_.fontSize != fontSize_ ||
        fit_.minFontSize != minFontSize_ || fit_.pixelsPerUnit != pixelsPerUnit ||
        fit_.rect != rect) {
        fit_.text = text_;
        fit_.fontSize = fontSize_;
        fit_.minFontSize = minFontSize_;
        fit_.pixelsPerUnit = pixelsPerUnit;
        fit_.rect = rect;
        fit_.pixels = ComputePixelSize(pixelsPerUnit);
    }
    return fit_.pixels;
}

int UIText::ComputePixelSize(float pixelsPerUnit) const {
    const int nominal =
        std::max(1, static_cast<int>(std::lround(static_cast<float>(fontSize_) * pixelsPerUnit)));
    if (!bestFit_) {
        return nominal;
    }
    const Rect& r = LayoutRect();
    const float maxWidth = r.width * pixelsPerUnit;
    const float maxHeight = r.height * pixelsPerUnit;
    // A minimum above the nominal size is pulled down to it, which keeps the bounds of the later
    // clamp in order.
    const int floor =
        std::clamp(static_cast<int>(std::lround(static_cast<float>(minFontSize_) * pixelsPerUnit)),
                   1, nominal);
    const auto fits = [&](int size) {
        const glm::ivec2 s = TextRasterizer::Measure(text_, size);
        return static_cast<float>(s.x) <= maxWidth && static_cast<float>(s.y) <= maxHeight;
    };
    if (fits(nominal)) {
        return nominal;
    }
    // Glyphs scale nearly in proportion: start from the proportional guess, then step down
    // past what hinting rounds up.
    const glm::ivec2 measured = TextRasterizer::Measure(text_, nominal);
    if (measured.x <= 0 || measured.y <= 0) {
        return nominal;
    }
    const float ratio = std::min(maxWidth / static_cast<float>(measured.x),
                                 maxHeight / static_cast<float>(measured.y));
    // A text measuring 400 by 50 at size 40, in a box of 300 by 60 pixels, has a ratio of 0.75 and
    // starts at 30. The loop stops at the floor even if the text still does not fit there.
    int size = std::clamp(static_cast<int>(static_cast<float>(nominal) * ratio), floor, nominal);
    while (size > floor && !fits(size)) {
        --size;
    }
    return size;
}

Rect UIText::Place(const Rect& r, TextAnchor alignment, glm::vec2 size) {
    const int anchor = static_cast<int>(alignment);
    // Anchor 5 is column 2, row 1: right aligned and vertically centred.
    const int column = anchor % 3;
    const int row = anchor / 3;  // 0 upper, 1 middle, 2 lower
    const float x = column == 0   ? r.x
                    : column == 1 ? r.x + (r.width - size.x) * 0.5f
                                  : r.x + r.width - size.x;
    // With y up, the upper row is measured from the top edge: a 20 high text in a 100 high
    // rectangle sits 80 above its bottom.
    const float y = row == 0   ? r.y + r.height - size.y
                    : row == 1 ? r.y + (r.height - size.y) * 0.5f
                               : r.y;
    return {x, y, size.x, size.y};
}

Rect UIText::DrawnRect() const {
    // A scale of zero makes PixelSize return 0, so the division by the scale below is not reached.
    const float scale = glm::length(glm::vec2(ScreenMatrix()[0]));
    const int pixels = PixelSize(scale);
    if (pixels <= 0) {
        return {};
    }
    const glm::ivec2 image = TextRasterizer::Measure(text_, pixels);
    return Place(LayoutRect(), alignment_, glm::vec2(image) / scale);
}

void UIText::VisitFields(FieldVisitor& v) {
    Super::VisitFields(v);
    Field(v, "text", text_);
    Field(v, "fontSize", fontSize_);
    Field(v, "alignment", alignment_);
    Field(v, "lineSpacing", lineSpacing_);
    Field(v, "bestFit", bestFit_);
    Field(v, "minFontSize", minFontSize_);
}

}  // namespace engine
