#pragma once

#include <glm/gtc/quaternion.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "engine/core/color.h"
#include "engine/core/component.h"

namespace engine {
class Camera;
class CanvasGroup;
class Image;
class MeshRenderer;
class RawImage;
class SpriteRenderer;
class TextMesh;
class UIText;
}  // namespace engine

namespace Quoriel::Entities {

// The base of every scripted scene object: placement (world and local position, rotation and
// scale, and stateless lerps towards a target), colour, fade and progress of whatever graphic the
// object carries. UI objects (those with a rect transform) place themselves by the rect's
// anchored position instead of the transform.
class Base : public engine::Component {
    FLOSS_OBJECT(Base, engine::Component, "Quoriel.Entities.Base")

public:
    static constexpr const char* materialColorValue = "_BaseColor";

    // World position (UI objects: the anchored position).
    glm::vec3 GetPosition() const;
    float GetPositionX() const { return GetPosition().x; }
    float GetPositionY() const { return GetPosition().y; }
    float GetPositionZ() const { return GetPosition().z; }
    void SetPosition(const glm::vec3& position);
    void SetPosition(float x, float y, float z) { SetPosition({x, y, z}); }
    void SetPosition(float x, float y) { SetPosition({x, y, GetPosition().z}); }
    void SetPositionX(float x);
    void SetPositionY(float y);
    void SetPositionZ(float z);

    // Local position (UI objects: the anchored position).
    glm::vec3 GetLocalPosition() const;
    float GetLocalPositionX() const { return GetLocalPosition().x; }
    float GetLocalPositionY() const { return GetLocalPosition().y; }
    float GetLocalPositionZ() const { return GetLocalPosition().z; }
    void SetLocalPosition(const glm::vec3& position);
    void SetLocalPosition(float x, float y, float z) { SetLocalPosition({x, y, z}); }
    void SetLocalPosition(float x, float y) { SetLocalPosition({x, y, GetLocalPosition().z}); }
    void SetLocalPositionX(float x);
    void SetLocalPositionY(float y);
    void SetLocalPositionZ(float z);

    // World rotation: Euler angles in degrees, or the quaternion.
    glm::vec3 GetRotation() const;
    float GetRotationX() const { return GetRotation().x; }
    float GetRotationY() const { return GetRotation().y; }
    float GetRotationZ() const { return GetRotation().z; }
    glm::quat GetQuaternion() const;
    void SetRotation(const glm::vec3& euler);
    void SetRotation(float x, float y, float z) { SetRotation(glm::vec3(x, y, z)); }
    void SetRotation(const glm::quat& rotation);
    void SetRotationX(float x);
    void SetRotationY(float y);
    void SetRotationZ(float z);

    // Local rotation.
    glm::vec3 GetLocalRotation() const;
    float GetLocalRotationX() const { return GetLocalRotation().x; }
    float GetLocalRotationY() const { return GetLocalRotation().y; }
    float GetLocalRotationZ() const { return GetLocalRotation().z; }
    glm::quat GetLocalQuaternion() const;
    void SetLocalRotation(const glm::vec3& euler);
    void SetLocalRotation(float x, float y, float z) { SetLocalRotation(glm::vec3(x, y, z)); }
    void SetLocalRotation(const glm::quat& rotation);
    void SetLocalRotation(float z);  // keeps x and y
    void SetLocalRotationX(float x);
    void SetLocalRotationY(float y);
    void SetLocalRotationZ(float z);

    // Local scale; the lossy scale is the world scale.
    glm::vec3 GetScale() const;
    float GetScaleX() const { return GetScale().x; }
    float GetScaleY() const { return GetScale().y; }
    float GetScaleZ() const { return GetScale().z; }
    void SetScale(const glm::vec3& scale);
    void SetScale(float x, float y, float z) { SetScale(glm::vec3(x, y, z)); }
    void SetScale(float x, float y) { SetScale(glm::vec3(x, y, GetScale().z)); }
    void SetScale(float s) { SetScale(glm::vec3(s)); }
    void SetScaleX(float x);
    void SetScaleY(float y);
    void SetScaleZ(float z);
    glm::vec3 GetLossyScale() const;
    float GetLossyScaleX() const { return GetLossyScale().x; }
    float GetLossyScaleY() const { return GetLossyScale().y; }
    float GetLossyScaleZ() const { return GetLossyScale().z; }

    // Lerps move the current value part of the way to the target and write it back; they keep no
    // state. One factor for a vector target: clamped to [0, 1], component-wise, and plain linear
    // for local Euler angles. Per-axis forms and per-axis factors: clamped linear for positions
    // and scale, shortest angle for rotations. LerpRotation with one factor applies the X, Y and Z
    // forms in turn, so world rotations always take the shortest way.
    void LerpPosition(const glm::vec3& target, float factor);
    void LerpPosition(const glm::vec3& target, const glm::vec3& factor);
    void LerpPosition(float x, float y, float z, float factor) { LerpPosition({x, y, z}, factor); }
    void LerpPosition(float x, float y, float z, const glm::vec3& f) { LerpPosition({x, y, z}, f); }
    void LerpPosition(float x, float y, const glm::vec2& factor);
    void LerpPositionX(float target, float factor);
    void LerpPositionY(float target, float factor);
    void LerpPositionZ(float target, float factor);

    void LerpLocalPosition(const glm::vec3& target, float factor);
    void LerpLocalPosition(const glm::vec3& target, const glm::vec3& factor);
    void LerpLocalPosition(float x, float y, float z, float f) { LerpLocalPosition({x, y, z}, f); }
    void LerpLocalPosition(float x, float y, float z, const glm::vec3& f) {
        LerpLocalPosition({x, y, z}, f);
    }
    void LerpLocalPosition(float x, float y, const glm::vec2& factor);
    void LerpLocalPositionX(float target, float factor);
    void LerpLocalPositionY(float target, float factor);
    void LerpLocalPositionZ(float target, float factor);

    void LerpRotation(const glm::vec3& target, float factor);
    void LerpRotation(const glm::vec3& target, const glm::vec3& factor);
    void LerpRotation(float x, float y, float z, float factor) { LerpRotation({x, y, z}, factor); }
    void LerpRotation(float x, float y, float z, const glm::vec3& f) { LerpRotation({x, y, z}, f); }
    void LerpRotation(float x, float y, const glm::vec2& factor);
    void LerpRotationX(float target, float factor);
    void LerpRotationY(float target, float factor);
    void LerpRotationZ(float target, float factor);

    void LerpLocalRotation(const glm::vec3& target, float factor);
    void LerpLocalRotation(const glm::vec3& target, const glm::vec3& factor);
    void LerpLocalRotation(float x, float y, float z, float f) { LerpLocalRotation({x, y, z}, f); }
    void LerpLocalRotation(float x, float y, float z, const glm::vec3& f) {
        LerpLocalRotation({x, y, z}, f);
    }
    void LerpLocalRotation(float x, float y, const glm::vec2& factor);
    void LerpLocalRotationX(float target, float factor);
    void LerpLocalRotationY(float target, float factor);
    void LerpLocalRotationZ(float target, float factor);

    void LerpScale(const glm::vec3& target, float factor);
    void LerpScale(const glm::vec3& target, const glm::vec3& factor);
    void LerpScale(float x, float y, float z, float factor) { LerpScale({x, y, z}, factor); }
    void LerpScale(float x, float y, float z, const glm::vec3& f) { LerpScale({x, y, z}, f); }
    void LerpScale(float x, float y, const glm::vec2& factor);
    void LerpScaleX(float target, float factor);
    void LerpScaleY(float target, float factor);
    void LerpScaleZ(float target, float factor);

    // Colour of the first graphic found: UI text, camera (background), UI image, sprite
    // renderer, mesh renderer (its material's "_BaseColor"), raw image; none: all zero.
    virtual engine::Color GetColor() const;
    // Sets the colour on every graphic present: sprite renderer, UI image, mesh renderer, UI
    // text, 3D text, camera, raw image.
    virtual void SetColor(float r, float g, float b, float a) {
        SetColor(engine::Color(r, g, b, a));
    }
    virtual void SetColor(const engine::Color& color);
    virtual void SetColor(engine::Camera& camera, const engine::Color& color);
    virtual void SetColor(engine::SpriteRenderer& renderer, const engine::Color& color);
    virtual void SetColor(engine::Image& image, const engine::Color& color);
    // The renderer's own material instance gets the colour's red, green and blue with alpha 1.
    virtual void SetColor(engine::MeshRenderer& renderer, const engine::Color& color);
    virtual void SetColor(engine::UIText& text, const engine::Color& color);
    virtual void SetColor(engine::TextMesh& text, const engine::Color& color);
    virtual void SetColor(engine::RawImage& image, const engine::Color& color);

    // Alpha of the first found: sprite renderer, UI image, mesh renderer, canvas group, UI text,
    // 3D text, raw image; none: 0.
    virtual float GetFade() const;
    virtual float GetFade(const engine::SpriteRenderer& renderer) const;
    virtual float GetFade(const engine::Image& image) const;
    virtual float GetFade(const engine::TextMesh& text) const;
    virtual float GetFade(const engine::UIText& text) const;
    virtual float GetFade(engine::MeshRenderer& renderer) const;
    virtual float GetFade(const engine::CanvasGroup& group) const;
    virtual float GetFade(const engine::RawImage& image) const;
    // Sets the alpha of the first found: canvas group, sprite renderer, UI image, mesh renderer,
    // UI text, 3D text, raw image. The per-component forms replace only the alpha.
    virtual void SetFade(float fade);
    virtual void SetFade(engine::SpriteRenderer& renderer, float fade);
    virtual void SetFade(engine::Image& image, float fade);
    virtual void SetFade(engine::TextMesh& text, float fade);
    virtual void SetFade(engine::UIText& text, float fade);
    // Every material instance of the renderer.
    virtual void SetFade(engine::MeshRenderer& renderer, float fade);
    virtual void SetFade(engine::CanvasGroup& group, float fade);
    virtual void SetFade(engine::RawImage& image, float fade);

    // The UI image's fill amount; 0 / nothing without an image.
    virtual float GetProgress() const;
    virtual void SetProgress(float value);

    // The sprite renderer's flip flags; false / nothing without one.
    bool IsFlippedX() const;
    bool IsFlippedY() const;
    void SetFlipX(bool flip);
    void SetFlipY(bool flip);
    void SetFlip(bool x, bool y);
    bool IsAnyAxesFlipped() const { return IsFlippedX() || IsFlippedY(); }
    bool IsAllAxesFlipped() const { return IsFlippedX() && IsFlippedY(); }

    // Empty hooks; nothing on this platform needs hiding in an editor hierarchy.
    virtual void ShowInHierarchy() {}
    virtual void HideInHierarchy() {}

    // Helpers shared with the lerps: clamped linear interpolation and the shortest-angle form
    // (the difference taken in (-180, 180] degrees).
    static float Lerp(float from, float to, float factor);
    static float LerpAngle(float from, float to, float factor);

protected:
    // Whether the object places itself by a rect transform (checked on every call).
    bool IsUIObject() const;
};

}  // namespace Quoriel::Entities
