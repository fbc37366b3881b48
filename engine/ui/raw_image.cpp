/*
 * Keeps a canvas graphic's texture through a weak reference and hands its fields to a visitor.
 */
#include "engine/ui/raw_image.h"

#include "engine/core/fields.h"
#include "engine/render/asset_fields.h"
#include "engine/render/texture.h"

namespace engine {

Texture* RawImage::GetTexture() const {
    return texture_.Get();
}

void RawImage::SetTexture(Texture* texture) {
    texture_ = texture;
}

void RawImage::VisitFields(FieldVisitor& v) {
    // Without this call the visitor would miss the inherited fields.
    Super::VisitFields(v);
    AssetField(v, "texture", texture_);
    Field(v, "uvRect", uvRect_);
}

}  // namespace engine
