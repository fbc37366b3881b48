/*
 * Converts points between world, viewport and screen space, describes the camera's view for
 * drawing, and keeps the list of enabled cameras. OnEnabled and OnDisabled maintain that shared
 * list, which Main and AllCameras read. The pixel size of the target rectangle gives the default
 * aspect, the aspect shapes the projection, and the projection combines with the inverse placement
 * to map world to viewport. The way back, to world points and rays, scales the view's
 * cross-section at a distance instead of inverting the projection.
 */
#include "engine/render/camera.h"

#include <algorithm>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/fields.h"
#include "engine/core/scene_object.h"
#include "engine/render/asset_fields.h"
#include "engine/render/render_texture.h"
#include "engine/render/screen.h"

namespace engine {

namespace {

struct Registry {
    std::vector<Camera*> active;
    uint64_t nextOrder = 1;
};

// Allocated once and never freed, so a camera destroyed during exit can still take itself off the
// list.
Registry& GetRegistry() {
    static Registry* registry = new Registry();
    return *registry;
}

}  // namespace

// Covers a camera destroyed while still enabled, which would otherwise leave a dangling pointer in
// the list.
Camera::~Camera() {
    if (registered_) {
        std::erase(GetRegistry().active, this);
    }
}

// The flag makes a repeated call harmless: no second entry and no new order number. Disabling and
// enabling again moves the camera to the end, which can change what Main returns.
void Camera::OnEnabled() {
    if (!registered_) {
        Registry& r = GetRegistry();
        r.active.push_back(this);
        enableOrder_ = r.nextOrder++;
        registered_ = true;
    }
}

void Camera::OnDisabled() {
    if (registered_) {
        std::erase(GetRegistry().active, this);
        registered_ = false;
    }
}

// The span looks straight into the registry's vector, so enabling, disabling or destroying a
// camera while walking it can invalidate it.
std::span<Camera* const> Camera::AllCameras() {
    return GetRegistry().active;
}

Camera* Camera::Main() {
    for (Camera* c : GetRegistry().active) {
        if (c->Owner().Tag() == "MainCamera") {
            return c;
        }
    }
    return nullptr;
}

RenderTexture* Camera::TargetTexture() const {
    return target_.Get();
}

void Camera::SetTargetTexture(RenderTexture* texture) {
    target_ = texture;
}

// A camera already in the stack keeps its place; adding it again does not move it to the top.
void Camera::AddToStack(Camera& overlay) {
    if (std::find(stack_.begin(), stack_.end(), Weak<Camera>(overlay)) == stack_.end()) {
        stack_.emplace_back(overlay);
    }
}

void Camera::RemoveFromStack(Camera& overlay) {
    std::erase(stack_, Weak<Camera>(overlay));
}

int Camera::PixelWidth() const {
    const RenderTexture* t = target_.Get();
    const int w = t ? t->Width() : Screen::Width();
    // Rounds to the nearest pixel: half of a 1365 pixel target gives 683. The minimum of 1 keeps
    // Aspect from dividing by zero.
    return std::max(1, static_cast<int>(static_cast<float>(w) * rect_.z + 0.5f));
}

int Camera::PixelHeight() const {
    const RenderTexture* t = target_.Get();
    const int h = t ? t->Height() : Screen::Height();
    return std::max(1, static_cast<int>(static_cast<float>(h) * rect_.w + 0.5f));
}

float Camera::Aspect() const {
    return static_cast<float>(PixelWidth()) / static_cast<float>(PixelHeight());
}

glm::mat4 Camera::WorldToCameraMatrix() const {
    const Transform& t = GetTransform();
    // The camera's placement without its scale: view space is its local space, +Z forward.
    const glm::mat4 placement =
        glm::translate(glm::mat4(1.0f), t.Position()) * glm::mat4_cast(t.Rotation());
    return glm::inverse(placement);
}

// Left-handed with depth running from -1 to 1 after the divide, matching the +Z forward view
// space. The vertical size is fixed and the width follows the aspect: size 5 at aspect 2 spans
// -10..10 across.
glm::mat4 Camera::ProjectionMatrix(float aspect) const {
    if (orthographic_) {
        const float h = orthographicSize_;
        const float w = h * aspect;
        return glm::orthoLH_NO(-w, w, -h, h, near_, far_);
    }
    return glm::perspectiveLH_NO(glm::radians(fieldOfView_), aspect, near_, far_);
}

RenderView Camera::MakeView() const {
    return MakeView(PixelWidth(), PixelHeight());
}

RenderView Camera::MakeView(int pixelWidth, int pixelHeight) const {
    // Clamped before the division below, so an empty target still gives a finite aspect.
    pixelWidth = std::max(pixelWidth, 1);
    pixelHeight = std::max(pixelHeight, 1);
    RenderView v;
    v.camera = this;
    v.view = WorldToCameraMatrix();
    v.projection =
        ProjectionMatrix(static_cast<float>(pixelWidth) / static_cast<float>(pixelHeight));
    v.viewProjection = v.projection * v.view;
    const Transform& t = GetTransform();
    v.position = t.Position();
    const glm::quat r = t.Rotation();
    v.forward = r * glm::vec3(0, 0, 1);
    v.right = r * glm::vec3(1, 0, 0);
    v.up = r * glm::vec3(0, 1, 0);
    v.orthographic = orthographic_;
    v.pixelWidth = pixelWidth;
    v.pixelHeight = pixelHeight;
    return v;
}

void Camera::CalculateFrustumCorners(const glm::vec4& viewport, float z, StereoscopicEye /*eye*/,
                                     std::array<glm::vec3, 4>& corners) const {
    float halfH;
    if (orthographic_) {
        halfH = orthographicSize_;
    } else {
        // Half the height grows with distance: at 60 degrees and z = 10 it is 10 * tan(30°), about
        // 5.77. An orthographic view has the same size at every distance.
        halfH = z * std::tan(glm::radians(fieldOfView_) * 0.5f);
    }
    const float halfW = halfH * Aspect();
    const float x0 = -halfW + 2.0f * halfW * viewport.x;
    const float x1 = -halfW + 2.0f * halfW * (viewport.x + viewport.z);
    const float y0 = -halfH + 2.0f * halfH * viewport.y;
    const float y1 = -halfH + 2.0f * halfH * (viewport.y + viewport.w);
    corners[0] = {x0, y0, z};
    corners[1] = {x0, y1, z};
    corners[2] = {x1, y1, z};
    corners[3] = {x1, y0, z};
}

glm::vec3 Camera::WorldToViewportPoint(const glm::vec3& world) const {
    const glm::vec4 view = WorldToCameraMatrix() * glm::vec4(world, 1.0f);
    const glm::vec4 clip = ProjectionMatrix() * view;
    // In perspective, clip.w is the distance along the view, so a point in the camera's own plane
    // has no projection and reports the viewport centre. A point behind the camera still gets x
    // and y, but mirrored; its negative z tells it apart.
    if (std::abs(clip.w) < 1e-12f) {
        return {0.5f, 0.5f, view.z};
    }
    const glm::vec3 ndc = glm::vec3(clip) / clip.w;
    // z stays the view distance, not the projected depth, so ViewportToWorldPoint can take the
    // result back.
    return {ndc.x * 0.5f + 0.5f, ndc.y * 0.5f + 0.5f, view.z};
}

glm::vec3 Camera::WorldToScreenPoint(const glm::vec3& world) const {
    const glm::vec3 v = WorldToViewportPoint(world);
    const RenderTexture* t = target_.Get();
    const float tw = static_cast<float>(t ? t->Width() : Screen::Width());
    const float th = static_cast<float>(t ? t->Height() : Screen::Height());
    // With the right half of an 800 pixel wide target as rectangle, viewport x 0.5 lands at (0.5 +
    // 0.5 * 0.5) * 800 = 600. ScreenToViewportPoint undoes this step.
    return {(rect_.x + v.x * rect_.z) * tw, (rect_.y + v.y * rect_.w) * th, v.z};
}

glm::vec3 Camera::ScreenToViewportPoint(const glm::vec3& screen) const {
    const RenderTexture* t = target_.Get();
    const float tw = static_cast<float>(t ? t->Width() : Screen::Width());
    const float th = static_cast<float>(t ? t->Height() : Screen::Height());
    return {(screen.x / tw - rect_.x) / rect_.z, (screen.y / th - rect_.y) / rect_.w, screen.z};
}

glm::vec3 Camera::ViewportToWorldPoint(const glm::vec3& viewport) const {
    // The point at distance z along the view through that viewport position.
    std::array<glm::vec3, 4> c;
    CalculateFrustumCorners({0, 0, 1, 1}, viewport.z, StereoscopicEye::Mono, c);
    // Blends between the bottom-left and top-right corners; values outside 0..1 extend past the
    // view's edge. The rotation and position below are applied without the object's scale, as in
    // WorldToCameraMatrix.
    const glm::vec3 local(c[0].x + (c[2].x - c[0].x) * viewport.x,
                          c[0].y + (c[2].y - c[0].y) * viewport.y, viewport.z);
    const Transform& t = GetTransform();
    return t.Position() + t.Rotation() * local;
}

glm::vec3 Camera::ScreenToWorldPoint(const glm::vec3& screen) const {
    return ViewportToWorldPoint(ScreenToViewportPoint(screen));
}

// Both kinds of ray start on the near plane. Orthographic rays all run parallel to the view, while
// perspective rays fan out from the camera position through their starting point, so near_ must
// not be zero there.
Ray Camera::ViewportPointToRay(const glm::vec2& viewport) const {
    const Transform& t = GetTransform();
    Ray ray;
    if (orthographic_) {
        ray.origin = ViewportToWorldPoint({viewport, near_});
        ray.direction = t.Rotation() * glm::vec3(0, 0, 1);
    } else {
        ray.origin = ViewportToWorldPoint({viewport, near_});
        ray.direction = glm::normalize(ray.origin - t.Position());
    }
    return ray;
}

Ray Camera::ScreenPointToRay(const glm::vec2& screen) const {
    const glm::vec3 v = ScreenToViewportPoint({screen, 0.0f});
    return ViewportPointToRay({v.x, v.y});
}

void Camera::VisitFields(FieldVisitor& v) {
    Super::VisitFields(v);
    Field(v, "clearFlags", clearFlags_);
    Field(v, "backgroundColor", backgroundColor_);
    Field(v, "fieldOfView", fieldOfView_);
    Field(v, "nearClipPlane", near_);
    Field(v, "farClipPlane", far_);
    Field(v, "orthographic", orthographic_);
    Field(v, "orthographicSize", orthographicSize_);
    Field(v, "depth", depth_);
    // Widened to 64 bits so a full mask is passed as 4294967295 and not as -1, then narrowed back
    // in case the visitor changed it.
    auto mask = static_cast<int64_t>(cullingMask_);
    Field(v, "cullingMask", mask);
    cullingMask_ = static_cast<uint32_t>(mask);
    Field(v, "rect", rect_);
    AssetField(v, "targetTexture", target_);
    Field(v, "renderType", renderType_);
    Field(v, "stack", stack_);
    Field(v, "clearDepth", clearDepth_);
}

}  // namespace engine
