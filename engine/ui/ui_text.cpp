/*
 * Hands a text's own fields to a visitor, after those of the base class.
 */
#include "engine/ui/ui_text.h"

#include "engine/core/fields.h"

namespace engine {

void UIText::VisitFields(FieldVisitor& v) {
    Super::VisitFields(v);
    Field(v, "text", text_);
    Field(v, "fontSize", fontSize_);
    Field(v, "alignment", alignment_);
    Field(v, "lineSpacing", lineSpacing_);
}

}  // namespace engine
