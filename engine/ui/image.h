#pragma once

#include <glm/vec2.hpp>

#include "engine/ui/graphic.h"

namespace engine {

class Sprite;

// A sprite on the canvas, tinted by the graphic's colour. A filled image shows only part of
// the sprite: `fillAmount` of it, cut along the fill method from the fill origin (progress bars,
// radial timers).
class Image final : public Graphic {
    FLOSS_OBJECT(Image, Graphic, "Engine.UI.Image")

public:
    enum class ImageType { Simple, Sliced, Tiled, Filled };
    enum class FillMethod { Horizontal, Vertical, Radial90, Radial180, Radial360 };
    // Origins by method. Horizontal: 0 left, 1 right. Vertical: 0 bottom, 1 top. Radial90: the
    // corner, 0 bottom left, then clockwise. Radial180: the edge, 0 bottom, then clockwise.
    // Radial360: where the sweep starts, 0 bottom, then clockwise.

    Image() = default;

    // Canvas units per sprite pixel at a sprite's own pixels-per-unit of this value.
    static constexpr float kReferencePixelsPerUnit = 100.0f;

    Sprite* GetSprite() const;
    void SetSprite(Sprite* sprite);
    // Shown instead of the sprite while set (the sprite itself is kept).
    Sprite* OverrideSprite() const;
    void SetOverrideSprite(Sprite* sprite);
    // What is drawn: the override sprite if set, else the sprite.
    Sprite* ActiveSprite() const;

    ImageType GetImageType() const { return type_; }
    void SetImageType(ImageType type) { type_ = type; }
    FillMethod GetFillMethod() const { return fillMethod_; }
    void SetFillMethod(FillMethod method) { fillMethod_ = method; }
    int FillOrigin() const { return fillOrigin_; }
    void SetFillOrigin(int origin) { fillOrigin_ = origin; }
    // 0 to 1; values outside are clamped.
    float FillAmount() const { return fillAmount_; }
    void SetFillAmount(float amount);
    bool FillClockwise() const { return fillClockwise_; }
    void SetFillClockwise(bool on) { fillClockwise_ = on; }
    bool PreserveAspect() const { return preserveAspect_; }
    void SetPreserveAspect(bool on) { preserveAspect_ = on; }

    // The active sprite's size in canvas units: its pixels, scaled by the reference over its
    // own pixels per unit. Zero without a sprite.
    glm::vec2 NativeSize() const;
    // Resizes the rectangle to the native size (anchors collapsed onto the lower anchor, so the
    // size delta is the size). Does nothing without a sprite or a RectTransform.
    void SetNativeSize();

    void VisitFields(FieldVisitor& v) override;

private:
    Weak<Sprite> sprite_;
    Weak<Sprite> overrideSprite_;
    ImageType type_ = ImageType::Simple;
    FillMethod fillMethod_ = FillMethod::Radial360;
    int fillOrigin_ = 0;
    float fillAmount_ = 1;
    bool fillClockwise_ = true;
    bool preserveAspect_ = false;
};

}  // namespace engine
