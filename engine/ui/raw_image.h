#pragma once

#include "engine/ui/graphic.h"
#include "engine/ui/rect.h"

namespace engine {

class Texture;

// A texture on the canvas without a sprite: the part of it inside the uv rectangle (in texture
// units, so an offset scrolls it and a size above 1 repeats it).
class RawImage final : public Graphic {
    FLOSS_OBJECT(RawImage, Graphic, "Engine.UI.RawImage")

public:
    RawImage() = default;

    Texture* GetTexture() const;
    void SetTexture(Texture* texture);
    const Rect& UvRect() const { return uvRect_; }
    void SetUvRect(const Rect& r) { uvRect_ = r; }

    void VisitFields(FieldVisitor& v) override;

private:
    Weak<Texture> texture_;
    Rect uvRect_{0, 0, 1, 1};
};

}  // namespace engine
