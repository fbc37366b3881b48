/*
 * Reads and writes an object's position, rotation and scale, and moves them part of the way to a
 * target. Position calls branch on whether the object carries a RectTransform: with one they use
 * its anchored position, without one the plain Transform. Rotation and scale go to the Transform
 * in both cases. Single-axis setters read the whole vector, change one component and write it back
 * through the full setter. The lerp methods keep no state and take one step per call (read, blend
 * by a factor, write), so a gradual movement needs them called repeatedly.
 */
#include "framework/entities/base.h"

#include <algorithm>
#include <cmath>

#include "engine/core/scene_object.h"
#include "engine/ui/rect_transform.h"

namespace Quoriel::Entities {

using engine::RectTransform;
using engine::Transform;

namespace {
// Looked up again on each call rather than cached; null marks an object that is placed by its
// plain Transform.
RectTransform* Rect(const Base& b) {
    return b.GetComponent<RectTransform>();
}
// Keeps a lerp between its two ends: a factor of 1.3 acts as 1 and -0.2 acts as 0.
float Clamp01(float f) {
    return std::clamp(f, 0.0f, 1.0f);
}
}  // namespace

// Written so that a factor of 0 gives `from` and 1 gives `to` exactly.
float Base::Lerp(float from, float to, float factor) {
    const float f = Clamp01(factor);
    // From 10 to 20 with a factor of 0.25: 10 * 0.75 + 20 * 0.25 = 12.5.
    return from * (1.0f - f) + to * f;
}

// Turns the shorter way round, in degrees. From 350 to 10 the difference of -340 becomes 20, so a
// factor of 0.5 gives 360; from 10 to 350 the difference of 340 becomes -20, and 0.5 gives 0. The
// result is not wrapped back into 0 to 360.
float Base::LerpAngle(float from, float to, float factor) {
    // fmod keeps the sign of its first operand, so the remainder can be negative; the two
    // corrections below bring it above -180 and up to 180.
    float delta = std::fmod(to - from, 360.0f);
    if (delta < 0) {
        delta += 360.0f;
    }
    // Exactly 180 is left alone, so a half turn goes the positive way, even when the difference
    // started as -180.
    if (delta > 180.0f) {
        delta -= 360.0f;
    }
    const float f = Clamp01(factor);
    // A full factor reaches the target's direction, though perhaps not its number: from 350 to 10
    // ends at 370.
    return f >= 1.0f ? from + delta : from + delta * f;
}

bool Base::IsUIObject() const {
    return Rect(*this) != nullptr;
}

// Positions -----------------------------------------------------------------------------------

glm::vec3 Base::GetPosition() const {
    // With a RectTransform this returns the same value as GetLocalPosition; the two differ only
    // for plain objects.
    if (RectTransform* rect = Rect(*this)) {
        return rect->AnchoredPosition();
    }
    return GetTransform().Position();
}

void Base::SetPosition(const glm::vec3& position) {
    if (RectTransform* rect = Rect(*this)) {
        rect->SetAnchoredPosition(position);
    } else {
        GetTransform().SetPosition(position);
    }
}

// Built on GetPosition and SetPosition, so x is an anchored coordinate for a UI object; y and z
// are written back as just read.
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

// Must pair the local getter with the local setter: mixing in GetPosition would write a plain
// object's world y and z as local ones.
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
void Base::SetRotation(const glm::vec3& euler) {
    GetTransform().SetEulerAngles(euler);
}
void Base::SetRotation(const glm::quat& rotation) {
    GetTransform().SetRotation(rotation);
}
// Replaces one Euler angle, so the new rotation also depends on the y and z angles that the
// Transform reports at this moment.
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
// A lone angle means z; x and y keep their current values.
void Base::SetLocalRotation(float z) {
    SetLocalRotationZ(z);
}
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
    // Scale is the local one, for reading and writing alike, so SetScale(GetScale()) leaves the
    // object as it was.
    return GetTransform().LocalScale();
}
void Base::SetScale(const glm::vec3& scale) {
    GetTransform().SetLocalScale(scale);
}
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
// Includes the scaling of the parents. Don't feed it to SetScale, which writes the local scale:
// under a parent scaled by 2 the object would double in size.
glm::vec3 Base::GetLossyScale() const {
    return GetTransform().LossyScale();
}

// Lerps ---------------------------------------------------------------------------------------

namespace {
// One factor for all three axes, clamped once. It treats the components as plain numbers, so
// angles passed through it do not wrap at 360.
glm::vec3 LerpVector(const glm::vec3& from, const glm::vec3& to, float factor) {
    const float f = Clamp01(factor);
    return from * (1.0f - f) + to * f;
}
// Each axis has its own factor, clamped separately. From (0, 0, 5) to (10, 10, 9) with factors (1,
// 0.5, 0) gives (10, 5, 5).
glm::vec3 LerpAxes(const glm::vec3& from, const glm::vec3& to, const glm::vec3& factor) {
    return {Base::Lerp(from.x, to.x, factor.x), Base::Lerp(from.y, to.y, factor.y),
            Base::Lerp(from.z, to.z, factor.z)};
}
// The per-axis counterpart for Euler angles: each one takes its own shorter way round.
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
void Base::LerpPosition(float x, float y, const glm::vec2& factor) {
    const glm::vec3 p = GetPosition();
    // z gets its own current value as target and a factor of 0, so it is written back unchanged.
    SetPosition(LerpAxes(p, {x, y, p.z}, {factor.x, factor.y, 0.0f}));
}
void Base::LerpPositionX(float target, float factor) {
    SetPositionX(Lerp(GetPositionX(), target, factor));
}
void Base::LerpPositionY(float target, float factor) {
    SetPositionY(Lerp(GetPositionY(), target, factor));
}
void Base::LerpPositionZ(float target, float factor) {
    SetPositionZ(Lerp(GetPositionZ(), target, factor));
}

void Base::LerpLocalPosition(const glm::vec3& target, float factor) {
    SetLocalPosition(LerpVector(GetLocalPosition(), target, factor));
}
void Base::LerpLocalPosition(const glm::vec3& target, const glm::vec3& factor) {
    SetLocalPosition(LerpAxes(GetLocalPosition(), target, factor));
}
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

// Three separate steps, each reading and writing the whole rotation, so the y step starts from
// what the x step left behind. The overload with a factor per axis reads once and writes once.
void Base::LerpRotation(const glm::vec3& target, float factor) {
    LerpRotationX(target.x, factor);
    LerpRotationY(target.y, factor);
    LerpRotationZ(target.z, factor);
}
void Base::LerpRotation(const glm::vec3& target, const glm::vec3& factor) {
    SetRotation(LerpAngles(GetRotation(), target, factor));
}
void Base::LerpRotation(float x, float y, const glm::vec2& factor) {
    const glm::vec3 r = GetRotation();
    // With z as its own target the angle difference is 0, so z stays put.
    SetRotation(LerpAngles(r, {x, y, r.z}, {factor.x, factor.y, 0.0f}));
}
void Base::LerpRotationX(float target, float factor) {
    SetRotationX(LerpAngle(GetRotationX(), target, factor));
}
void Base::LerpRotationY(float target, float factor) {
    SetRotationY(LerpAngle(GetRotationY(), target, factor));
}
void Base::LerpRotationZ(float target, float factor) {
    SetRotationZ(LerpAngle(GetRotationZ(), target, factor));
}

// From 350 to 10 with a factor of 0.5 an axis lands on 180, going the long way, where
// LerpLocalRotationX would give 360.
void Base::LerpLocalRotation(const glm::vec3& target, float factor) {
    // Plain linear interpolation of the Euler angles, without wrap-around.
    SetLocalRotation(LerpVector(GetLocalRotation(), target, factor));
}
// Unlike the overload with a single factor, this one wraps each axis.
void Base::LerpLocalRotation(const glm::vec3& target, const glm::vec3& factor) {
    SetLocalRotation(LerpAngles(GetLocalRotation(), target, factor));
}
void Base::LerpLocalRotation(float x, float y, const glm::vec2& factor) {
    const glm::vec3 r = GetLocalRotation();
    SetLocalRotation(LerpAngles(r, {x, y, r.z}, {factor.x, factor.y, 0.0f}));
}
void Base::LerpLocalRotationX(float target, float factor) {
    SetLocalRotationX(LerpAngle(GetLocalRotationX(), target, factor));
}
void Base::LerpLocalRotationY(float target, float factor) {
    SetLocalRotationY(LerpAngle(GetLocalRotationY(), target, factor));
}
void Base::LerpLocalRotationZ(float target, float factor) {
    SetLocalRotationZ(LerpAngle(GetLocalRotationZ(), target, factor));
}

// Each call covers a share of what is left: towards 2 from 1, a factor of 0.5 gives 1.5, then
// 1.75, then 1.875. The speed therefore depends on how often it is called.
void Base::LerpScale(const glm::vec3& target, float factor) {
    SetScale(LerpVector(GetScale(), target, factor));
}
void Base::LerpScale(const glm::vec3& target, const glm::vec3& factor) {
    SetScale(LerpAxes(GetScale(), target, factor));
}
// Meant for flat scaling: z is read first and passed through as both start and target.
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

}  // namespace Quoriel::Entities
