#pragma once

#include "engine/core/text_anchor.h"

#include <string>

#include "engine/ui/graphic.h"

namespace engine {

// A text on the canvas, in the graphic's colour. The font is the renderer's (a setting).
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

    void VisitFields(FieldVisitor& v) override;

private:
    std::string text_;
    int fontSize_ = 40;
    TextAnchor alignment_ = TextAnchor::UpperLeft;
    float lineSpacing_ = 1;
};

}  // namespace engine
