#include "engine/ui/raw_image.h"

#include "engine/core/fields.h"

namespace engine {

void RawImage::VisitFields(FieldVisitor& v) {
    Super::VisitFields(v);
    Field(v, "uvRect", uvRect_);
}

}  // namespace engine
