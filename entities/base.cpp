/*
 * Gives scene objects one set of calls for placement, colour, fade, fill and flips, whatever
 * components they carry. The calls keep no state here: they look the component up, then read or
 * write it on the spot. Position calls choose between the rect transform and the plain transform,
 * while rotation and scale go straight to the transform. Single-axis setters read the whole
 * vector, change one part and write it back through the full setter, and the lerps do the same
 * with a mixed value. Colour and fade calls probe for component types in a fixed order that
 * differs from method to method, so the order of the tests is part of the behaviour.
 */
#include "entities/base.h"

#include <algorithm>
#include <cmath>

#include "engine/core/scene_object.h"
#include "engine/render/camera.h"
#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/sprite_renderer.h"
#include "engine/render/text_mesh.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/image.h"
#include "engine/ui/raw_image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_text.h"

namespace Quoriel::Entities {

using engine::RectTransform;
using engine::Transform;

namespace {
// Asked on every placement call: the lookup by engine type walks a short base chain where the
// language's cast would compare type names across libraries.
RectTransform* Rect(const Base& b) {
    // The cast needs no check because the lookup was made with this very type. A null result stays
    // null, which callers use as the sign of a non-UI object.
    return static_cast<RectTransform*>(b.Owner().GetComponent(RectTransform::StaticType()));
}
// Keeps the lerps from overshooting: a factor of 1.5, as a long frame might produce, counts as 1,
// and a negative one as 0.
float Clamp01(float f) {
    return std::clamp(f, 0.0f, 1.0f);
}
}  // namespace

// Written so that a factor of 0 gives `from` and 1 gives `to` exactly.
float Base::Lerp(float from, float to, float factor) {
    // For example, 10 to 20 by 0.25 gives 7.5 + 5 = 12.5.
    const float f = Clamp01(factor);
    return from * (1.0f - f) + to * f;
}

// Interpolates along the shorter way round the circle. From 350 to 10 the raw difference is -340,
// which becomes 20, so a factor of 0.5 gives 360 and a factor of 1 gives 370. The result is not
// wrapped back into 0 to 360, so compare angles modulo 360.
float Base::LerpAngle(float from, float to, float factor) {
    float delta = std::fmod(to - from, 360.0f);
    // fmod keeps the sign of its first argument, so a negative difference is brought into [0, 360)
    // before the half-turn test below.
    if (delta < 0) {
        delta += 360.0f;
    }
    // More than half a turn forward is shorter backward: from 10 to 350 the 340 becomes -20.
    // Exactly 180 is kept, so a half turn goes in the positive direction from either end.
    if (delta > 180.0f) {
        delta -= 360.0f;
    }
    const float f = Clamp01(factor);
    return f >= 1.0f ? from + delta : from + delta * f;
}

// Uses the same lookup as the position calls, so the answer agrees with the branch they take.
bool Base::IsUIObject() const {
    return Rect(*this) != nullptr;
}

// Positions -----------------------------------------------------------------------------------

glm::vec3 Base::GetPosition() const {
    if (RectTransform* rect = Rect(*this)) {
        return rect->AnchoredPosition();
    }
    return GetTransform().Position();
}

// For a UI object this writes the same value as SetLocalPosition, so the world and local forms are
// interchangeable there. Don't feed a world position from a plain object into a UI object: the two
// are measured in different spaces.
void Base::SetPosition(const glm::vec3& position) {
    if (RectTransform* rect = Rect(*this)) {
        rect->SetAnchoredPosition(position);
    } else {
        GetTransform().SetPosition(position);
    }
}

// The read and the write take the same branch, so the untouched axes go back in the space they
// came from. The other position setters for one axis rely on this too.
void Base::SetPositionX(float x) {
    glm::vec3 p = GetPosition();
    p.x = x;
    SetPosition(p);
}
void Base::SetPositionY(float y) {
    glm::vec3 p = GetPosition();
    p.y = y;
    SetPosition(p);
}
void Base::SetPositionZ(float z) {
    glm::vec3 p = GetPosition();
    p.z = z;
    SetPosition(p);
}

// Must choose its branch as SetLocalPosition does, or the single-axis setters below would mix
// anchored and local coordinates.
glm::vec3 Base::GetLocalPosition() const {
    if (RectTransform* rect = Rect(*this)) {
        return rect->AnchoredPosition();
    }
    return GetTransform().LocalPosition();
}

void Base::SetLocalPosition(const glm::vec3& position) {
    if (RectTransform* rect = Rect(*this)) {
        rect->SetAnchoredPosition(position);
    } else {
        GetTransform().SetLocalPosition(position);
    }
}

// Changes one axis relative to the parent for plain objects, or one axis of the anchored position
// for UI objects.
void Base::SetLocalPositionX(float x) {
    glm::vec3 p = GetLocalPosition();
    p.x = x;
    SetLocalPosition(p);
}
void Base::SetLocalPositionY(float y) {
    glm::vec3 p = GetLocalPosition();
    p.y = y;
    SetLocalPosition(p);
}
void Base::SetLocalPositionZ(float z) {
    glm::vec3 p = GetLocalPosition();
    p.z = z;
    SetLocalPosition(p);
}

// Rotations -----------------------------------------------------------------------------------

glm::vec3 Base::GetRotation() const {
    return GetTransform().EulerAngles();
}
glm::quat Base::GetQuaternion() const {
    return GetTransform().Rotation();
}
// There is no rect transform branch for rotation: UI objects turn by their transform like the
// others.
void Base::SetRotation(const glm::vec3& euler) {
    GetTransform().SetEulerAngles(euler);
}
void Base::SetRotation(const glm::quat& rotation) {
    GetTransform().SetRotation(rotation);
}
// Works on the Euler angles the transform reports, so y and z are written back as read. Setting
// several axes by separate calls repeats the read and write, with a later call starting from what
// the earlier one stored; use the vector form to set them together.
void Base::SetRotationX(float x) {
    glm::vec3 r = GetRotation();
    r.x = x;
    SetRotation(r);
}
void Base::SetRotationY(float y) {
    glm::vec3 r = GetRotation();
    r.y = y;
    SetRotation(r);
}
void Base::SetRotationZ(float z) {
    glm::vec3 r = GetRotation();
    r.z = z;
    SetRotation(r);
}

glm::vec3 Base::GetLocalRotation() const {
    return GetTransform().LocalEulerAngles();
}
glm::quat Base::GetLocalQuaternion() const {
    return GetTransform().LocalRotation();
}
void Base::SetLocalRotation(const glm::vec3& euler) {
    GetTransform().SetLocalEulerAngles(euler);
}
void Base::SetLocalRotation(const glm::quat& rotation) {
    GetTransform().SetLocalRotation(rotation);
}
// A lone number is a turn about z, unlike SetScale with one number, which fills the three axes.
void Base::SetLocalRotation(float z) {
    SetLocalRotationZ(z);
}
// Like the world form, but on the angles relative to the parent, so a turning parent does not
// alter what is read here.
void Base::SetLocalRotationX(float x) {
    glm::vec3 r = GetLocalRotation();
    r.x = x;
    SetLocalRotation(r);
}
void Base::SetLocalRotationY(float y) {
    glm::vec3 r = GetLocalRotation();
    r.y = y;
    SetLocalRotation(r);
}
void Base::SetLocalRotationZ(float z) {
    glm::vec3 r = GetLocalRotation();
    r.z = z;
    SetLocalRotation(r);
}

// Scale ---------------------------------------------------------------------------------------

glm::vec3 Base::GetScale() const {
    return GetTransform().LocalScale();
}
// Scale is written relative to the parent. Under an unrotated parent of scale 2, setting 3 gives a
// lossy scale of 6.
void Base::SetScale(const glm::vec3& scale) {
    GetTransform().SetLocalScale(scale);
}
// Keeps the other two axes, so a uniformly scaled object becomes non-uniform after this call.
void Base::SetScaleX(float x) {
    glm::vec3 s = GetScale();
    s.x = x;
    SetScale(s);
}
void Base::SetScaleY(float y) {
    glm::vec3 s = GetScale();
    s.y = y;
    SetScale(s);
}
void Base::SetScaleZ(float z) {
    glm::vec3 s = GetScale();
    s.z = z;
    SetScale(s);
}
glm::vec3 Base::GetLossyScale() const {
    return GetTransform().LossyScale();
}

// Lerps ---------------------------------------------------------------------------------------

namespace {
// Same weighting as Lerp with one factor for the three components, so both ends are hit exactly.
// From (0, 10, 20) to (10, 10, 0) by 0.5 gives (5, 10, 10).
glm::vec3 LerpVector(const glm::vec3& from, const glm::vec3& to, float factor) {
    const float f = Clamp01(factor);
    return from * (1.0f - f) + to * f;
}
// The factors are clamped separately inside Lerp. A factor of 0 holds its axis, which the x-and-y
// overloads below use to leave z alone.
glm::vec3 LerpAxes(const glm::vec3& from, const glm::vec3& to, const glm::vec3& factor) {
    return {Base::Lerp(from.x, to.x, factor.x), Base::Lerp(from.y, to.y, factor.y),
            Base::Lerp(from.z, to.z, factor.z)};
}
// Rotation counterpart of LerpAxes: the axes pick their own shortest direction, so one may turn
// forward while another turns back.
glm::vec3 LerpAngles(const glm::vec3& from, const glm::vec3& to, const glm::vec3& factor) {
    return {Base::LerpAngle(from.x, to.x, factor.x), Base::LerpAngle(from.y, to.y, factor.y),
            Base::LerpAngle(from.z, to.z, factor.z)};
}
}  // namespace

void Base::LerpPosition(const glm::vec3& target, float factor) {
    SetPosition(LerpVector(GetPosition(), target, factor));
}
void Base::LerpPosition(const glm::vec3& target, const glm::vec3& factor) {
    SetPosition(LerpAxes(GetPosition(), target, factor));
}
// The current z serves as its own target with a factor of 0, so depth is unchanged while x and y
// move at their own rates.
void Base::LerpPosition(float x, float y, const glm::vec2& factor) {
    const glm::vec3 p = GetPosition();
    SetPosition(LerpAxes(p, {x, y, p.z}, {factor.x, factor.y, 0.0f}));
}
// Goes through the single-axis getter and setter, which costs a second read of the position but
// leaves y and z as they are.
void Base::LerpPositionX(float target, float factor) {
    SetPositionX(Lerp(GetPositionX(), target, factor));
}
void Base::LerpPositionY(float target, float factor) {
    SetPositionY(Lerp(GetPositionY(), target, factor));
}
void Base::LerpPositionZ(float target, float factor) {
    SetPositionZ(Lerp(GetPositionZ(), target, factor));
}

// For UI objects this moves the anchored position, exactly as LerpPosition does.
void Base::LerpLocalPosition(const glm::vec3& target, float factor) {
    SetLocalPosition(LerpVector(GetLocalPosition(), target, factor));
}
void Base::LerpLocalPosition(const glm::vec3& target, const glm::vec3& factor) {
    SetLocalPosition(LerpAxes(GetLocalPosition(), target, factor));
}
// Holds z in the same way as the world overload, by a factor of 0.
void Base::LerpLocalPosition(float x, float y, const glm::vec2& factor) {
    const glm::vec3 p = GetLocalPosition();
    SetLocalPosition(LerpAxes(p, {x, y, p.z}, {factor.x, factor.y, 0.0f}));
}
void Base::LerpLocalPositionX(float target, float factor) {
    SetLocalPositionX(Lerp(GetLocalPositionX(), target, factor));
}
void Base::LerpLocalPositionY(float target, float factor) {
    SetLocalPositionY(Lerp(GetLocalPositionY(), target, factor));
}
void Base::LerpLocalPositionZ(float target, float factor) {
    SetLocalPositionZ(Lerp(GetLocalPositionZ(), target, factor));
}

// Runs as three separate writes: Y starts from the angles left by the X step, and Z from those
// left by Y. The overload with a vector factor reads once and writes once instead, so equal
// factors need not give the same path in both.
void Base::LerpRotation(const glm::vec3& target, float factor) {
    LerpRotationX(target.x, factor);
    LerpRotationY(target.y, factor);
    LerpRotationZ(target.z, factor);
}
void Base::LerpRotation(const glm::vec3& target, const glm::vec3& factor) {
    SetRotation(LerpAngles(GetRotation(), target, factor));
}
// Passing r.z as the target makes the z difference 0, so z comes back as it was read.
void Base::LerpRotation(float x, float y, const glm::vec2& factor) {
    const glm::vec3 r = GetRotation();
    SetRotation(LerpAngles(r, {x, y, r.z}, {factor.x, factor.y, 0.0f}));
}
// The angle written may lie outside 0 to 360, as LerpAngle does not wrap its result.
void Base::LerpRotationX(float target, float factor) {
    SetRotationX(LerpAngle(GetRotationX(), target, factor));
}
void Base::LerpRotationY(float target, float factor) {
    SetRotationY(LerpAngle(GetRotationY(), target, factor));
}
void Base::LerpRotationZ(float target, float factor) {
    SetRotationZ(LerpAngle(GetRotationZ(), target, factor));
}

// From 350 to 10 by 0.5 this gives 180, the long way round, where the per-axis overload below
// gives 360. Choose targets close to the current numbers, or use a per-axis form, when the angle
// may cross 0.
void Base::LerpLocalRotation(const glm::vec3& target, float factor) {
    // Plain linear interpolation of the Euler angles, without wrap-around.
    SetLocalRotation(LerpVector(GetLocalRotation(), target, factor));
}
// One read and one write, with the shortest turn taken on the three axes independently.
void Base::LerpLocalRotation(const glm::vec3& target, const glm::vec3& factor) {
    SetLocalRotation(LerpAngles(GetLocalRotation(), target, factor));
}
void Base::LerpLocalRotation(float x, float y, const glm::vec2& factor) {
    const glm::vec3 r = GetLocalRotation();
    SetLocalRotation(LerpAngles(r, {x, y, r.z}, {factor.x, factor.y, 0.0f}));
}
// Takes the shortest turn, unlike the local overload that has one factor for the whole vector.
void Base::LerpLocalRotationX(float target, float factor) {
    SetLocalRotationX(LerpAngle(GetLocalRotationX(), target, factor));
}
void Base::LerpLocalRotationY(float target, float factor) {
    SetLocalRotationY(LerpAngle(GetLocalRotationY(), target, factor));
}
void Base::LerpLocalRotationZ(float target, float factor) {
    SetLocalRotationZ(LerpAngle(GetLocalRotationZ(), target, factor));
}

// Interpolates the local scale, so the target is relative to the parent too.
void Base::LerpScale(const glm::vec3& target, float factor) {
    SetScale(LerpVector(GetScale(), target, factor));
}
void Base::LerpScale(const glm::vec3& target, const glm::vec3& factor) {
    SetScale(LerpAxes(GetScale(), target, factor));
}
// Leaves the depth scale alone, which suits flat objects whose z scale carries no visible size.
void Base::LerpScale(float x, float y, const glm::vec2& factor) {
    const glm::vec3 s = GetScale();
    SetScale(LerpAxes(s, {x, y, s.z}, {factor.x, factor.y, 0.0f}));
}
void Base::LerpScaleX(float target, float factor) {
    SetScaleX(Lerp(GetScaleX(), target, factor));
}
void Base::LerpScaleY(float target, float factor) {
    SetScaleY(Lerp(GetScaleY(), target, factor));
}
void Base::LerpScaleZ(float target, float factor) {
    SetScaleZ(Lerp(GetScaleZ(), target, factor));
}

// Colour --------------------------------------------------------------------------------------

namespace {
// Takes the colour by value, so the caller's copy keeps its alpha.
engine::Color WithAlpha(engine::Color c, float alpha) {
    c.a = alpha;
    return c;
}
}  // namespace

// The first component found decides, and later ones are not consulted. An object with both a UI
// text and a sprite reports the text's colour, although SetColor writes to both.
engine::Color Base::GetColor() const {
    if (auto* text = GetComponent<engine::UIText>()) {
        return text->GetColor();
    }
    if (auto* camera = GetComponent<engine::Camera>()) {
        return camera->BackgroundColor();
    }
    if (auto* image = GetComponent<engine::Image>()) {
        return image->GetColor();
    }
    if (auto* sprite = GetComponent<engine::SpriteRenderer>()) {
        return sprite->GetColor();
    }
    if (auto* mesh = GetComponent<engine::MeshRenderer>()) {
        // Reading asks for the shared material, while SetColor and the fade calls ask for the
        // renderer's own. A renderer without a material reads as clear instead of falling through
        // to the raw image test.
        const engine::Material* material = mesh->SharedMaterial();
        return material ? material->GetColor(materialColorValue) : engine::Color::Clear();
    }
    if (auto* raw = GetComponent<engine::RawImage>()) {
        return raw->GetColor();
    }
    return engine::Color::Clear();
}

// These are separate tests, not an else chain, so an object with several graphics gets them all
// tinted. The work goes through the virtual per-component forms, so a subclass that overrides one
// of them changes what this call does as well.
void Base::SetColor(const engine::Color& color) {
    if (auto* c = GetComponent<engine::SpriteRenderer>()) {
        SetColor(*c, color);
    }
    if (auto* c = GetComponent<engine::Image>()) {
        SetColor(*c, color);
    }
    if (auto* c = GetComponent<engine::MeshRenderer>()) {
        SetColor(*c, color);
    }
    if (auto* c = GetComponent<engine::UIText>()) {
        SetColor(*c, color);
    }
    if (auto* c = GetComponent<engine::TextMesh>()) {
        SetColor(*c, color);
    }
    if (auto* c = GetComponent<engine::Camera>()) {
        SetColor(*c, color);
    }
    if (auto* c = GetComponent<engine::RawImage>()) {
        SetColor(*c, color);
    }
}

void Base::SetColor(engine::Camera& camera, const engine::Color& color) {
    camera.SetBackgroundColor(color);
}
void Base::SetColor(engine::SpriteRenderer& renderer, const engine::Color& color) {
    renderer.SetColor(color);
}
void Base::SetColor(engine::Image& image, const engine::Color& color) {
    image.SetColor(color);
}
void Base::SetColor(engine::MeshRenderer& renderer, const engine::Color& color) {
    // Alpha is forced to 1: (0.2, 0.4, 0.6, 0.3) is stored as (0.2, 0.4, 0.6, 1). To tint and fade
    // a mesh, call SetColor first and SetFade second, since the other order loses the fade.
    if (engine::Material* material = renderer.GetMaterial()) {
        material->SetColor(materialColorValue, WithAlpha(color, 1.0f));
    }
}
void Base::SetColor(engine::UIText& text, const engine::Color& color) {
    text.SetColor(color);
}
void Base::SetColor(engine::TextMesh& text, const engine::Color& color) {
    text.SetColor(color);
}
void Base::SetColor(engine::RawImage& image, const engine::Color& color) {
    image.SetColor(color);
}

// Fade ----------------------------------------------------------------------------------------

float Base::GetFade() const {
    // The canvas group is tested after the sprite, image and mesh here but first in SetFade. With
    // an image and a group on one object, SetFade(0.5) changes the group while this still returns
    // the image's alpha.
    if (auto* c = GetComponent<engine::SpriteRenderer>()) {
        return GetFade(*c);
    }
    if (auto* c = GetComponent<engine::Image>()) {
        return GetFade(*c);
    }
    if (auto* c = GetComponent<engine::MeshRenderer>()) {
        return GetFade(*c);
    }
    if (auto* c = GetComponent<engine::CanvasGroup>()) {
        return GetFade(*c);
    }
    if (auto* c = GetComponent<engine::UIText>()) {
        return GetFade(*c);
    }
    if (auto* c = GetComponent<engine::TextMesh>()) {
        return GetFade(*c);
    }
    if (auto* c = GetComponent<engine::RawImage>()) {
        return GetFade(*c);
    }
    return 0.0f;
}

float Base::GetFade(const engine::SpriteRenderer& r) const {
    return r.GetColor().a;
}
float Base::GetFade(const engine::Image& image) const {
    return image.GetColor().a;
}
float Base::GetFade(const engine::TextMesh& text) const {
    return text.GetColor().a;
}
float Base::GetFade(const engine::UIText& text) const {
    return text.GetColor().a;
}
// The renderer is not const here because its own material is requested. No material gives 0, the
// same answer as an object with no graphic.
float Base::GetFade(engine::MeshRenderer& renderer) const {
    const engine::Material* material = renderer.GetMaterial();
    return material ? material->GetColor(materialColorValue).a : 0.0f;
}
float Base::GetFade(const engine::CanvasGroup& group) const {
    return group.Alpha();
}
float Base::GetFade(const engine::RawImage& image) const {
    return image.GetColor().a;
}

// An else chain, unlike SetColor: one component takes the value and the rest keep theirs. The
// canvas group comes first, so a graphic beside it keeps its own alpha.
void Base::SetFade(float fade) {
    if (auto* c = GetComponent<engine::CanvasGroup>()) {
        SetFade(*c, fade);
    } else if (auto* c = GetComponent<engine::SpriteRenderer>()) {
        SetFade(*c, fade);
    } else if (auto* c = GetComponent<engine::Image>()) {
        SetFade(*c, fade);
    } else if (auto* c = GetComponent<engine::MeshRenderer>()) {
        SetFade(*c, fade);
    } else if (auto* c = GetComponent<engine::UIText>()) {
        SetFade(*c, fade);
    } else if (auto* c = GetComponent<engine::TextMesh>()) {
        SetFade(*c, fade);
    } else if (auto* c = GetComponent<engine::RawImage>()) {
        SetFade(*c, fade);
    }
}

// Reads the colour back and replaces the alpha, so a tint set earlier survives the fade.
void Base::SetFade(engine::SpriteRenderer& r, float fade) {
    r.SetColor(WithAlpha(r.GetColor(), fade));
}
void Base::SetFade(engine::Image& image, float fade) {
    image.SetColor(WithAlpha(image.GetColor(), fade));
}
void Base::SetFade(engine::TextMesh& text, float fade) {
    text.SetColor(WithAlpha(text.GetColor(), fade));
}
void Base::SetFade(engine::UIText& text, float fade) {
    text.SetColor(WithAlpha(text.GetColor(), fade));
}
void Base::SetFade(engine::MeshRenderer& renderer, float fade) {
    // Writes to the whole list of materials so that a mesh with several parts fades evenly; empty
    // slots are skipped. GetFade reads back just the one from GetMaterial.
    for (engine::Material* material : renderer.GetMaterials()) {
        if (material != nullptr) {
            material->SetColor(materialColorValue,
                               WithAlpha(material->GetColor(materialColorValue), fade));
        }
    }
}
// A group has an alpha of its own, so there is no colour to preserve here.
void Base::SetFade(engine::CanvasGroup& group, float fade) {
    group.SetAlpha(fade);
}
void Base::SetFade(engine::RawImage& image, float fade) {
    image.SetColor(WithAlpha(image.GetColor(), fade));
}

// Progress and flips --------------------------------------------------------------------------

float Base::GetProgress() const {
    // A result of 0 may mean an empty fill or no image at all; callers that care must check for
    // the image.
    auto* image = GetComponent<engine::Image>();
    return image ? image->FillAmount() : 0.0f;
}

void Base::SetProgress(float value) {
    if (auto* image = GetComponent<engine::Image>()) {
        // The value is handed over as given, with no clamping at this level.
        image->SetFillAmount(value);
    }
}

// Without a sprite renderer the answer is false, so IsAllAxesFlipped and IsAnyAxesFlipped are
// false as well.
bool Base::IsFlippedX() const {
    auto* sprite = GetComponent<engine::SpriteRenderer>();
    return sprite != nullptr && sprite->FlipX();
}
bool Base::IsFlippedY() const {
    auto* sprite = GetComponent<engine::SpriteRenderer>();
    return sprite != nullptr && sprite->FlipY();
}
void Base::SetFlipX(bool flip) {
    if (auto* sprite = GetComponent<engine::SpriteRenderer>()) {
        sprite->SetFlipX(flip);
    }
}
void Base::SetFlipY(bool flip) {
    if (auto* sprite = GetComponent<engine::SpriteRenderer>()) {
        sprite->SetFlipY(flip);
    }
}
// Writes both axes, so passing false clears an earlier flip; use the single-axis setters to keep
// the other one.
void Base::SetFlip(bool x, bool y) {
    SetFlipX(x);
    SetFlipY(y);
}

}  // namespace Quoriel::Entities
