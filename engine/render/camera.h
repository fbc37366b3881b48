#pragma once

#include <array>
#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>
#include <span>
#include <vector>

#include "engine/core/color.h"
#include "engine/core/component.h"
#include "engine/render/render_view.h"

namespace engine {

class RenderTexture;

// What a camera does to its target before drawing (numbered as the game's data stores them).
enum class CameraClearFlags : int32_t { Skybox = 1, SolidColor = 2, Depth = 3, Nothing = 4 };

// A base camera draws into its target; an overlay camera draws only as part of a base camera's
// stack, on top of it (the UI camera over the world).
enum class CameraRenderType : int32_t { Base = 0, Overlay = 1 };

enum class StereoscopicEye : int32_t { Mono = 0, Left = 1, Right = 2 };

struct Ray {
    glm::vec3 origin{0.0f};
    glm::vec3 direction{0.0f, 0.0f, 1.0f};
    glm::vec3 GetPoint(float distance) const { return origin + direction * distance; }
};

// A view into the scene. It looks along its object's +Z with +Y up. Screen points are pixels from
// the bottom left of its target (the screen, or its target texture) with z the distance along
// the view; viewport points run 0..1 across its rectangle.
class Camera : public Component {
    FLOSS_OBJECT(Camera, Component, "Engine.Camera")

public:
    Camera() = default;
    ~Camera() override;

    CameraClearFlags ClearFlags() const { return clearFlags_; }
    void SetClearFlags(CameraClearFlags flags) { clearFlags_ = flags; }
    const Color& BackgroundColor() const { return backgroundColor_; }
    void SetBackgroundColor(const Color& c) { backgroundColor_ = c; }
    // Vertical field of view in degrees.
    float FieldOfView() const { return fieldOfView_; }
    void SetFieldOfView(float degrees) { fieldOfView_ = degrees; }
    float NearClipPlane() const { return near_; }
    float FarClipPlane() const { return far_; }
    void SetNearClipPlane(float d) { near_ = d; }
    void SetFarClipPlane(float d) { far_ = d; }
    bool Orthographic() const { return orthographic_; }
    void SetOrthographic(bool on) { orthographic_ = on; }
    // Half the view's height in world units, for orthographic cameras.
    float OrthographicSize() const { return orthographicSize_; }
    void SetOrthographicSize(float s) { orthographicSize_ = s; }
    // Base cameras draw in increasing depth.
    float Depth() const { return depth_; }
    void SetDepth(float d) { depth_ = d; }
    // Layers drawn: bit n for objects on layer n.
    uint32_t CullingMask() const { return cullingMask_; }
    void SetCullingMask(uint32_t mask) { cullingMask_ = mask; }
    // Normalised rectangle of the target it draws into: (x, y, width, height).
    const glm::vec4& Rect() const { return rect_; }
    void SetRect(const glm::vec4& r) { rect_ = r; }

    RenderTexture* TargetTexture() const;
    void SetTargetTexture(RenderTexture* texture);

    CameraRenderType RenderType() const { return renderType_; }
    void SetRenderType(CameraRenderType type) { renderType_ = type; }
    // Overlay cameras drawn after this base camera, in order.
    const std::vector<Weak<Camera>>& Stack() const { return stack_; }
    void AddToStack(Camera& overlay);
    void RemoveFromStack(Camera& overlay);
    void ClearStack() { stack_.clear(); }
    // Whether an overlay camera clears the depth left by the cameras before it.
    bool ClearDepth() const { return clearDepth_; }
    void SetClearDepth(bool on) { clearDepth_ = on; }

    // Size of what it draws into, in pixels (its rectangle of the target).
    int PixelWidth() const;
    int PixelHeight() const;
    float Aspect() const;

    glm::mat4 WorldToCameraMatrix() const;
    glm::mat4 ProjectionMatrix() const { return ProjectionMatrix(Aspect()); }
    glm::mat4 ProjectionMatrix(float aspect) const;
    RenderView MakeView() const;
    // The view for drawing into a target of this many pixels (an overlay camera draws into its
    // base camera's target).
    RenderView MakeView(int pixelWidth, int pixelHeight) const;

    // Corners of the view's cross-section at distance `z` for a normalised viewport rectangle,
    // in the camera's local space, in the order bottom-left, top-left, top-right, bottom-right.
    void CalculateFrustumCorners(const glm::vec4& viewport, float z, StereoscopicEye eye,
                                 std::array<glm::vec3, 4>& corners) const;

    glm::vec3 WorldToScreenPoint(const glm::vec3& world) const;
    glm::vec3 WorldToViewportPoint(const glm::vec3& world) const;
    glm::vec3 ScreenToWorldPoint(const glm::vec3& screen) const;
    glm::vec3 ViewportToWorldPoint(const glm::vec3& viewport) const;
    glm::vec3 ScreenToViewportPoint(const glm::vec3& screen) const;
    Ray ScreenPointToRay(const glm::vec2& screen) const;
    Ray ViewportPointToRay(const glm::vec2& viewport) const;

    // The first enabled camera, in enable order, on an object tagged "MainCamera"; else null.
    static Camera* Main();
    // Every enabled camera on an active object, in the order they were enabled.
    static std::span<Camera* const> AllCameras();
    uint64_t EnableOrder() const { return enableOrder_; }

    void VisitFields(FieldVisitor& v) override;
    void OnEnabled() override;
    void OnDisabled() override;

private:
    CameraClearFlags clearFlags_ = CameraClearFlags::Skybox;
    Color backgroundColor_{0.19f, 0.30f, 0.47f, 0.0f};
    float fieldOfView_ = 60.0f;
    float near_ = 0.3f;
    float far_ = 1000.0f;
    bool orthographic_ = false;
    float orthographicSize_ = 5.0f;
    float depth_ = 0.0f;
    uint32_t cullingMask_ = 0xFFFFFFFFu;
    glm::vec4 rect_{0.0f, 0.0f, 1.0f, 1.0f};
    Weak<RenderTexture> target_;
    CameraRenderType renderType_ = CameraRenderType::Base;
    std::vector<Weak<Camera>> stack_;
    bool clearDepth_ = true;
    uint64_t enableOrder_ = 0;
    bool registered_ = false;
};

}  // namespace engine
