#include "engine/ui/image.h"

#include <algorithm>

#include "engine/core/fields.h"
#include "engine/ui/rect_transform.h"

namespace engine {

void Image::SetFillAmount(float amount) {
    fillAmount_ = std::clamp(amount, 0.0f, 1.0f);
}

void Image::SetNativeSize() {
    Sprite* sprite = ActiveSprite();
    RectTransform* rt = GetRectTransform();
    if (sprite == nullptr || rt == nullptr || spriteSize_ == nullptr) {
        return;
    }
    rt->SetAnchorMax(rt->AnchorMin());
    rt->SetSizeDelta(spriteSize_(*sprite));
}

void Image::VisitFields(FieldVisitor& v) {
    Super::VisitFields(v);
    Field(v, "type", type_);
    Field(v, "fillMethod", fillMethod_);
    Field(v, "fillOrigin", fillOrigin_);
    Field(v, "fillAmount", fillAmount_);
    Field(v, "fillClockwise", fillClockwise_);
    Field(v, "preserveAspect", preserveAspect_);
    fillAmount_ = std::clamp(fillAmount_, 0.0f, 1.0f);
}

}  // namespace engine
