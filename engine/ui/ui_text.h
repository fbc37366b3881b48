#pragma once

#include "engine/core/text_anchor.h"

#include <string>

#include <glm/vec2.hpp>

#include "engine/ui/graphic.h"
#include "engine/ui/rect.h"

namespace engine {

// A text on the canvas, in the graphic's colour. The font is the renderer's (a setting).
//
// With best fit on, a text too wide or too tall for its rectangle is drawn smaller, down to
// `minFontSize`, so that a longer number or a narrower screen never pushes it past its box.
class UIText final : public Graphic {
    FLOSS_OBJECT(UIText, Graphic, "Engine.UI.Text")

public:
    UIText() = default;

    const std::string& GetText() const { return text_; }
    void SetText(std::string text) { text_ = std::move(text); }
    int FontSize() const { return fontSize_; }
    void SetFontSize(int size) { fontSize_ = size; }
    TextAnchor Alignment() const { return alignment_; }
    void SetAlignment(TextAnchor a) { alignment_ = a; }
    float LineSpacing() const { return lineSpacing_; }
    void SetLineSpacing(float s) { lineSpacing_ = s; }
    bool BestFit() const { return bestFit_; }
    void SetBestFit(bool on) { bestFit_ = on; }
    int MinFontSize() const { return minFontSize_; }
    void SetMinFontSize(int size) { minFontSize_ = size; }

    // The pixel size the text is rasterised at on a screen of `pixelsPerUnit` (the length of its
    // screen matrix's x axis): the font size there, made smaller by best fit until the text fits
    // its laid-out rectangle. 0 when nothing is drawn.
    int PixelSize(float pixelsPerUnit) const;
    // Where an image of `size` (in the text's own units) sits in `rect` by the alignment.
    static Rect Place(const Rect& rect, TextAnchor alignment, glm::vec2 size);
    // The rectangle the text is drawn in, in its own units, from the last layout; empty when
    // nothing is drawn.
    Rect DrawnRect() const;

    void VisitFields(FieldVisitor& v) override;

private:
    std::string text_;
    int fontSize_ = 40;
    TextAnchor alignment_ = TextAnchor::UpperLeft;
    float lineSpacing_ = 1;
    bool bestFit_ = false;
    int minFontSize_ = 10;

    // The last fit, kept while the text, its sizes and its rectangle stay: measuring every
    // frame would cost the font library's work and allocations.
    struct Fit {
        std::string text;
        int fontSize = 0;
        int minFontSize = 0;
        float pixelsPerUnit = 0;
        glm::vec2 rect{0.0f};
        int pixels = 0;
    };
    mutable Fit fit_;
    int ComputePixelSize(float pixelsPerUnit) const;
};

}  // namespace engine
