/*
 * Keeps weak references to an image's sprites along with its fill settings, and works out canvas
 * sizes from whichever sprite is active. A reference can yield null, so the sizing code checks for
 * that first.
 */
#include "engine/ui/image.h"

#include <algorithm>

#include "engine/core/fields.h"
#include "engine/render/asset_fields.h"
#include "engine/render/sprite.h"
#include "engine/ui/rect_transform.h"

namespace engine {

void Image::SetFillAmount(float amount) {
    fillAmount_ = std::clamp(amount, 0.0f, 1.0f);
}

Sprite* Image::GetSprite() const {
    return sprite_.Get();
}

void Image::SetSprite(Sprite* sprite) {
    sprite_ = sprite;
}

Sprite* Image::OverrideSprite() const {
    return overrideSprite_.Get();
}

void Image::SetOverrideSprite(Sprite* sprite) {
    overrideSprite_ = sprite;
}

Sprite* Image::ActiveSprite() const {
    Sprite* over = overrideSprite_.Get();
    return over != nullptr ? over : sprite_.Get();
}

glm::vec2 Image::NativeSize() const {
    const Sprite* sprite = ActiveSprite();
    if (sprite == nullptr) {
        return glm::vec2(0.0f);
    }
    // The z and w of the sprite's rectangle are its size: 64 by 32 pixels at 50 pixels per unit
    // gives 128 by 64.
    const glm::vec4 rect = sprite->Rect();
    return glm::vec2(rect.z, rect.w) * (kReferencePixelsPerUnit / sprite->PixelsPerUnit());
}

void Image::SetNativeSize() {
    RectTransform* rt = GetRectTransform();
    if (ActiveSprite() == nullptr || rt == nullptr) {
        return;
    }
    // With both anchors equal the parent's size adds nothing, so the size delta alone is the size.
    rt->SetAnchorMax(rt->AnchorMin());
    rt->SetSizeDelta(NativeSize());
}

void Image::VisitFields(FieldVisitor& v) {
    Super::VisitFields(v);
    AssetField(v, "sprite", sprite_);
    AssetField(v, "overrideSprite", overrideSprite_);
    Field(v, "type", type_);
    Field(v, "fillMethod", fillMethod_);
    Field(v, "fillOrigin", fillOrigin_);
    Field(v, "fillAmount", fillAmount_);
    Field(v, "fillClockwise", fillClockwise_);
    Field(v, "preserveAspect", preserveAspect_);
    // A visitor may write the field directly, bypassing SetFillAmount, so the range is restored
    // here.
    fillAmount_ = std::clamp(fillAmount_, 0.0f, 1.0f);
}

}  // namespace engine
