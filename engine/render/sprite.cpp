/*
 * Describes a pixel rectangle of a texture and derives its world size, local bounds and texture
 * coordinates from it. All three go through Rect(), so the whole-texture fallback applies to each
 * alike.
 */
#include "engine/render/sprite.h"

#include "engine/core/fields.h"

namespace engine {

std::unique_ptr<Sprite> Sprite::Create(Texture2D* texture, const glm::vec4& rect,
                                       const glm::vec2& pivot, float pixelsPerUnit) {
    auto sprite = std::make_unique<Sprite>();
    sprite->texture_ = texture;
    sprite->rect_ = rect;
    sprite->pivot_ = pivot;
    sprite->SetPixelsPerUnit(pixelsPerUnit);
    return sprite;
}

// Width and height must both be positive for the stored rectangle to count; otherwise its x and y
// are ignored too.
glm::vec4 Sprite::Rect() const {
    if (rect_.z > 0 && rect_.w > 0) {
        return rect_;
    }
    const Texture2D* t = texture_.Get();
    return t ? glm::vec4(0, 0, t->Width(), t->Height()) : glm::vec4(0.0f);
}

glm::vec2 Sprite::Size() const {
    const glm::vec4 r = Rect();
    return glm::vec2(r.z, r.w) / pixelsPerUnit_;
}

Bounds Sprite::GetBounds() const {
    const glm::vec2 size = Size();
    // The pivot is the local origin: with pivot (0.5, 0) and size (2, 1) the centre is (0, 0.5).
    const glm::vec2 centre = (glm::vec2(0.5f) - pivot_) * size;
    return Bounds(glm::vec3(centre, 0.0f), glm::vec3(size, 0.0f));
}

glm::vec4 Sprite::UVRect() const {
    const Texture2D* t = texture_.Get();
    if (t == nullptr || t->Width() == 0 || t->Height() == 0) {
        return {0, 0, 1, 1};
    }
    const glm::vec4 r = Rect();
    const float w = static_cast<float>(t->Width());
    const float h = static_cast<float>(t->Height());
    return {r.x / w, r.y / h, (r.x + r.z) / w, (r.y + r.w) / h};
}

void Sprite::VisitFields(FieldVisitor& v) {
    Super::VisitFields(v);
    // The visitor works on a plain pointer, so whatever it leaves there is stored back in the weak
    // reference.
    Texture2D* texture = texture_.Get();
    Field(v, "texture", texture);
    texture_ = texture;
    Field(v, "rect", rect_);
    Field(v, "pivot", pivot_);
    Field(v, "pixelsPerUnit", pixelsPerUnit_);
    Field(v, "border", border_);
    // Fields are visited without the setter; this turns a zero or negative value into 100, so
    // Size() never divides by zero.
    SetPixelsPerUnit(pixelsPerUnit_);
}

}  // namespace engine
