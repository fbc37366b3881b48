/*
 * Turns the active renderers, cameras and UI layers into camera passes and hands them to the
 * installed backend. A frame prepares the renderers, refreshes the lighting, draws the base
 * cameras by depth, each followed by the overlay cameras stacked on it, and ends with the UI
 * layers that belong to the screen. Each camera gets one pass, built from culled and sorted world
 * items, its UI, debug lines and shadows. The item lists, dynamic geometry and lighting are
 * members reused from pass to pass, and a pass holds only spans and pointers to them, so they must
 * not change until RenderPass has returned. Without a GPU the frame ends once the renderers are
 * prepared.
 */
#include "engine/render/render_system.h"

#include <algorithm>
#include <cstring>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/render/builtin_resources.h"
#include "engine/render/camera.h"
#include "engine/render/debug_lines.h"
#include "engine/render/light.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/render_settings.h"
#include "engine/render/render_texture.h"
#include "engine/render/renderer.h"
#include "engine/render/screen.h"
#include "engine/render/shadows.h"
#include "engine/render/texture.h"

namespace engine {

namespace {

// Draws nothing; reads back transparent black.
class NullBackend final : public RenderBackend {
public:
    const char* Name() const override { return "null"; }
    bool HasGpu() const override { return false; }
    void ReadPixels(const RenderTexture*, int, int, int width, int height, uint8_t* rgba) override {
        // Four bytes per pixel: 4 x 2 pixels clear 32 bytes. The sizes are widened before
        // multiplying so that a large image does not overflow an int.
        std::memset(rgba, 0, static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    }
    void ReleaseMesh(const GpuHandle&) override {}
    void ReleaseTexture(const GpuHandle&) override {}
};

// The slot starts with a null backend, so callers find one before SetBackend has run. It is
// allocated and never deleted, which keeps it usable while other static objects are being
// destroyed.
std::unique_ptr<RenderBackend>& BackendSlot() {
    static auto* slot = new std::unique_ptr<RenderBackend>(std::make_unique<NullBackend>());
    return *slot;
}

// The six planes of a view's frustum (inside: dot(plane.xyz, p) + plane.w >= 0).
struct Frustum {
    glm::vec4 planes[6];

    // glm matrices are indexed column first, so the rows are gathered by hand. A point is inside
    // when -w <= x, y, z <= w in clip space, and each plane is one of those six tests: row3 + row0
    // stands for x + w >= 0. With an identity matrix, planes[0] is (1, 0, 0, 1), which is zero at
    // x = -1.
    explicit Frustum(const glm::mat4& m) {
        const glm::vec4 row0(m[0][0], m[1][0], m[2][0], m[3][0]);
        const glm::vec4 row1(m[0][1], m[1][1], m[2][1], m[3][1]);
        const glm::vec4 row2(m[0][2], m[1][2], m[2][2], m[3][2]);
        const glm::vec4 row3(m[0][3], m[1][3], m[2][3], m[3][3]);
        planes[0] = row3 + row0;
        planes[1] = row3 - row0;
        planes[2] = row3 + row1;
        planes[3] = row3 - row1;
        planes[4] = row3 + row2;
        planes[5] = row3 - row2;
    }

    // Here r is how far the box reaches along the plane's normal. For the plane (1, 0, 0, 1) and
    // an x extent of 1, a centre at x = -3 gives -2 < -1 and is out, while -1.5 gives -0.5 and
    // stays. The planes need no normalising, since both sides scale alike. A box near a corner of
    // the frustum can pass although it is outside, which costs a draw but hides nothing.
    bool Intersects(const Bounds& b) const {
        for (const glm::vec4& p : planes) {
            const float r = b.extents.x * std::abs(p.x) + b.extents.y * std::abs(p.y) +
                            b.extents.z * std::abs(p.z);
            if (p.x * b.center.x + p.y * b.center.y + p.z * b.center.z + p.w < -r) {
                return false;
            }
        }
        return true;
    }
};

// Which indices of `subMesh` the renderer draws, into the item: none set means the whole
// sub-mesh. False when its range leaves nothing to draw.
bool DrawnIndices(const Renderer& renderer, const Mesh& mesh, int subMesh, DrawItem& item) {
    if (!renderer.HasIndexRange()) {
        return true;
    }
    const SubMesh& sub = mesh.GetSubMesh(subMesh);
    // The range is relative to the sub-mesh and is cut to fit it. With 36 indices starting at 100,
    // a request for 12 from 30 becomes 6 from 130; a request from 40 is moved to 36 and leaves
    // none.
    const int32_t first = std::min(renderer.IndexRangeFirst(), std::max(sub.indexCount, 0));
    const int32_t count = std::min(renderer.IndexRangeCount(), sub.indexCount - first);
    // An empty range must not reach the item, where a count of 0 stands for the whole sub-mesh.
    if (count <= 0) {
        return false;
    }
    item.firstIndex = static_cast<uint32_t>(sub.indexStart + first);
    item.indexCount = static_cast<uint32_t>(count);
    return true;
}

// Queue decides first, and sorting order counts only among transparent items. The final tie-break
// on `order` gives std::sort a repeatable result, so that equal items do not swap places between
// frames.
bool DrawsBefore(const DrawItem& a, const DrawItem& b) {
    if (a.queue != b.queue) {
        return a.queue < b.queue;
    }
    if (a.queue >= RenderQueue::kTransparentQueueStart) {
        if (a.sortingOrder != b.sortingOrder) {
            return a.sortingOrder < b.sortingOrder;
        }
        if (a.distance != b.distance) {
            return a.distance > b.distance;  // back to front
        }
    } else {
        if (a.distance != b.distance) {
            return a.distance < b.distance;  // front to back
        }
        // Two layers with one centre 5 units away and half-sizes of 1 and 0.5 towards the camera
        // tie at a distance of 25, but have near distances of 16 and 20.25, so the larger is drawn
        // first.
        if (a.nearDistance != b.nearDistance) {
            return a.nearDistance < b.nearDistance;  // of nested ones, the outermost first
        }
    }
    return a.order < b.order;
}

glm::vec3 Rgb(const Color& c) {
    return {c.r, c.g, c.b};
}

}  // namespace

// Never destroyed, so the reference given to PlayerLoop stays valid until the process ends.
RenderSystem& RenderSystem::Instance() {
    static auto* system = new RenderSystem();
    return *system;
}

void RenderSystem::Install() {
    PlayerLoop::AddSystem(Instance());
}

void RenderSystem::Uninstall() {
    PlayerLoop::RemoveSystem(Instance());
}

// The slot is never null, because SetBackend puts a null backend in place of a null argument.
RenderBackend& RenderSystem::Backend() {
    return *BackendSlot();
}

void RenderSystem::SetBackend(std::unique_ptr<RenderBackend> backend) {
    auto& slot = BackendSlot();
    // Assigning the slot destroys the old backend, so the current owner is cleared first;
    // otherwise it would point at a destroyed object until the new one is set.
    GpuResourceOwner::SetCurrent(nullptr);
    slot = backend ? std::move(backend) : std::make_unique<NullBackend>();
    GpuResourceOwner::SetCurrent(slot.get());
    Log::Info("Renderer: {} backend", slot->Name());
}

// Adding a layer again moves it: the old entry goes, and the new one takes the given camera and
// order and a fresh sequence number. The layer is held by plain pointer, so it has to be removed
// before it is destroyed.
void RenderSystem::AddUiLayer(UiLayer& layer, Camera* camera, int order) {
    RemoveUiLayer(layer);
    // Whether the layer belongs to the screen is stored apart from the camera. A weak reference
    // whose camera has gone also gives null, and its layer must not turn into a screen layer.
    layers_.push_back({&layer, Weak<Camera>(camera), camera == nullptr, order, ++layerSequence_});
    // Lower orders are drawn first, and equal ones in the order they were added: A at 5, B at 0,
    // then C at 5 gives B, A, C.
    std::stable_sort(layers_.begin(), layers_.end(), [](const Layer& a, const Layer& b) {
        return a.order != b.order ? a.order < b.order : a.sequence < b.sequence;
    });
}

void RenderSystem::RemoveUiLayer(UiLayer& layer) {
    std::erase_if(layers_, [&](const Layer& l) { return l.layer == &layer; });
}

void RenderSystem::UpdateLighting() {
    // Without a main light, direction and colour keep their earlier values, so readers must test
    // hasLight first, as PrepareShadowMap does.
    lighting_.hasLight = false;
    if (const Light* light = Light::Main()) {
        lighting_.hasLight = true;
        lighting_.direction = light->GetTransform().Forward();
        lighting_.color = Rgb(light->GetColor()) * light->Intensity();
    }
    if (RenderSettings::GetAmbientMode() == AmbientMode::Flat) {
        const glm::vec3 flat = Rgb(RenderSettings::AmbientLight());
        lighting_.ambientSky = lighting_.ambientEquator = lighting_.ambientGround = flat;
    } else {
        lighting_.ambientSky = Rgb(RenderSettings::AmbientSkyColor());
        lighting_.ambientEquator = Rgb(RenderSettings::AmbientEquatorColor());
        lighting_.ambientGround = Rgb(RenderSettings::AmbientGroundColor());
    }
}

void RenderSystem::Render() {
    // Runs before the GPU check, so renderers advance in the same way with the null backend.
    for (Renderer* r : Renderer::Active()) {
        r->PrepareFrame();
    }
    // Restarts the counts for this frame; RenderCamera adds to the same totals without resetting
    // them.
    stats_ = {};
    RenderBackend& backend = Backend();
    if (!backend.HasGpu()) {
        // Lines are cleared on this path too, or they would pile up in runs that never draw them.
        DebugLines::Clear();
        return;
    }
    backend.BeginFrame(Screen::Width(), Screen::Height());
    UpdateLighting();

    cameras_.clear();
    for (Camera* c : Camera::AllCameras()) {
        // Overlay cameras are left out here, because they are drawn only through the stack of a
        // base camera.
        if (c->RenderType() == CameraRenderType::Base) {
            cameras_.push_back(c);
        }
    }
    // A lower depth draws first, so a higher one ends on top; cameras of equal depth go in the
    // order they were enabled.
    std::sort(cameras_.begin(), cameras_.end(), [](const Camera* a, const Camera* b) {
        return a->Depth() != b->Depth() ? a->Depth() < b->Depth()
                                        : a->EnableOrder() < b->EnableOrder();
    });
    bool screenDrawn = false;
    for (Camera* c : cameras_) {
        screenDrawn = screenDrawn || c->TargetTexture() == nullptr;
        RenderStack(*c);
    }

    // Screen layers, over everything, in pixels.
    RenderView screenView;
    screenView.pixelWidth = Screen::Width();
    screenView.pixelHeight = Screen::Height();
    // One unit is one pixel, with the origin at the bottom left: x from 0 to the screen's width
    // maps to -1 to 1. No view matrix is involved, so the projection also serves as
    // viewProjection.
    screenView.projection = glm::orthoLH_NO(0.0f, static_cast<float>(Screen::Width()), 0.0f,
                                            static_cast<float>(Screen::Height()), -1.0f, 1.0f);
    screenView.viewProjection = screenView.projection;
    screenView.orthographic = true;
    // The cameras' passes have been submitted by now, so their geometry can be dropped and the
    // storage used again.
    geometry_.Clear();
    items_.clear();
    CollectUi(nullptr, screenView);
    // Skipped when there is no screen UI and a camera has drawn the screen. With no such camera
    // the pass runs even if empty, for the sake of its clear.
    if (!overlay_.empty() || !screenDrawn) {
        CameraPass pass;
        pass.targetWidth = Screen::Width();
        pass.targetHeight = Screen::Height();
        pass.viewport = {0, 0, Screen::Width(), Screen::Height()};
        // No camera drew the screen: show black rather than the previous frame.
        pass.clearColor = !screenDrawn;
        pass.clearDepth = !screenDrawn;
        pass.clearColorValue = Color::Black();
        pass.view = screenView;
        pass.overlay = overlay_;
        pass.geometry = &geometry_;
        pass.lighting = &lighting_;
        backend.RenderPass(pass);
    }
    backend.EndFrame();
    // Lines last one frame, and go only after each base camera has had its chance to draw them.
    DebugLines::Clear();
}

// Draws one camera and its stack outside the frame loop. The lighting is refreshed because it may
// have changed since the last frame, while PrepareFrame, BeginFrame and EndFrame are left to
// Render.
void RenderSystem::RenderCamera(Camera& camera) {
    if (!Backend().HasGpu()) {
        return;
    }
    UpdateLighting();
    RenderStack(camera);
}

// Overlay cameras draw into the base camera's target at its size; their own target texture is not
// consulted. Entries that are gone, disabled, not of the overlay type or the base itself are
// skipped, and an overlay's own stack is not followed, so the stacks cannot recurse.
void RenderSystem::RenderStack(Camera& base) {
    const RenderTexture* target = base.TargetTexture();
    const int tw = target ? target->Width() : Screen::Width();
    const int th = target ? target->Height() : Screen::Height();
    RenderOne(base, false, target, tw, th);
    for (const Weak<Camera>& w : base.Stack()) {
        Camera* overlay = w.Get();
        if (overlay != nullptr && overlay != &base && overlay->IsActiveAndEnabled() &&
            overlay->RenderType() == CameraRenderType::Overlay) {
            RenderOne(*overlay, true, target, tw, th);
        }
    }
}

void RenderSystem::RenderOne(Camera& camera, bool isOverlay, const RenderTexture* target,
                             int targetWidth, int targetHeight) {
    ++stats_.cameras;
    CameraPass pass;
    pass.target = target;
    pass.targetWidth = targetWidth;
    pass.targetHeight = targetHeight;
    const glm::vec4& r = camera.Rect();
    // The camera's rectangle is in fractions of the target, and adding 0.5 rounds to the nearest
    // pixel: on a target 1001 wide, x = 0.25 and width = 0.5 give 250 and 501. Width and height
    // stay at least 1, so MakeView never gets an empty size.
    pass.viewport = {static_cast<int>(r.x * static_cast<float>(targetWidth) + 0.5f),
                     static_cast<int>(r.y * static_cast<float>(targetHeight) + 0.5f),
                     std::max(1, static_cast<int>(r.z * static_cast<float>(targetWidth) + 0.5f)),
                     std::max(1, static_cast<int>(r.w * static_cast<float>(targetHeight) + 0.5f))};
    const RenderView view = camera.MakeView(pass.viewport.z, pass.viewport.w);
    if (isOverlay) {
        // An overlay never clears colour, since it draws over what the cameras before it left.
        pass.clearDepth = camera.ClearDepth();
    } else {
        switch (camera.ClearFlags()) {
            case CameraClearFlags::Skybox:
                pass.clearColor = true;
                pass.clearDepth = true;
                // May be null; the background colour set below is then what the clear leaves.
                pass.skybox = RenderSettings::Skybox();
                break;
            case CameraClearFlags::SolidColor:
                pass.clearColor = true;
                pass.clearDepth = true;
                break;
            case CameraClearFlags::Depth:
                pass.clearDepth = true;
                break;
            case CameraClearFlags::Nothing:
                break;
        }
    }
    pass.clearColorValue = camera.BackgroundColor();
    pass.view = view;
    // From here the order matters. The steps below append to one index list and record ranges in
    // it, so it is emptied only once, before them. CollectUi empties overlay_, so the debug lines
    // have to be added after it.
    geometry_.Clear();
    CollectDraws(camera, view);
    CollectUi(&camera, view);
    if (!isOverlay) {
        AddDebugLines(view);
    }
    // The spans are taken once collecting is over, because a vector that grows may move its
    // storage and leave them dangling.
    pass.items = items_;
    pass.overlay = overlay_;
    pass.geometry = &geometry_;
    pass.lighting = &lighting_;
    if (!isOverlay) {
        pass.shadowMap = PrepareShadowMap(view);
    }
    // The world goes at the render scale: a base camera's, and an overlay camera's that draws
    // against the depth before it. A camera with no world to draw (over a screen of UI, it only
    // clears) goes straight to the screen, with nothing to stretch.
    pass.scaled = (!isOverlay || !pass.clearDepth) && (!items_.empty() || pass.skybox != nullptr);
    stats_.drawItems += static_cast<int>(items_.size() + overlay_.size());
    stats_.dynamicVertices += geometry_.VertexCount();
    Backend().RenderPass(pass);
}

void RenderSystem::CollectDraws(const Camera& camera, const RenderView& view) {
    items_.clear();
    blobCasters_.clear();
    blobReceivers_.clear();
    const bool blobs = ShadowSettings::Tier() == ShadowTier::Blob;
    const Frustum frustum(view.viewProjection);
    const uint32_t mask = camera.CullingMask();
    for (Renderer* renderer : Renderer::Active()) {
        const SceneObject& owner = renderer->Owner();
        const int layer = owner.Layer();
        // A layer outside 0 to 31 is rejected before the shift, which is undefined for such
        // amounts. A mask of 5 (binary 101) lets layers 0 and 2 through.
        if (layer < 0 || layer > 31 || ((mask >> layer) & 1u) == 0) {
            continue;
        }
        const Renderer::DrawKind kind = renderer->GetDrawKind();
        if (kind == Renderer::DrawKind::None) {
            continue;
        }
        const Bounds bounds = renderer->GetBounds();
        if (!frustum.Intersects(bounds)) {
            ++stats_.culled;
            continue;
        }
        // Distances stay squared: they are only compared, and the square root would not change the
        // order.
        const glm::vec3 d = bounds.center - view.position;
        const float distance = glm::dot(d, d);
        // Opaque things go front to back by their centres, so what stands on a ground hides it
        // before it is shaded; of nested ones (the layers of a candy share a centre) the
        // outermost, whose nearest point is the nearest, goes first and hides the rest.
        const glm::vec3 n = glm::clamp(view.position, bounds.Min(), bounds.Max()) - view.position;
        // Zero when the camera is inside the bounds, as the clamp then returns the camera's own
        // position.
        const float nearDistance = glm::dot(n, n);
        // At least one slot, so that a renderer without materials still reaches its fallback
        // material.
        const int slots = std::max(renderer->MaterialCount(), 1);

        if (kind == Renderer::DrawKind::Mesh) {
            const ShadowCastingMode casting = renderer->GetShadowCastingMode();
            // Recorded before the ShadowsOnly test below, so an object that is not itself drawn
            // still gets its blob.
            if (blobs && casting != ShadowCastingMode::Off) {
                blobCasters_.push_back(bounds);
            }
            if (blobs && renderer->ReceiveShadows()) {
                blobReceivers_.push_back(bounds);
            }
            if (casting == ShadowCastingMode::ShadowsOnly) {
                continue;
            }
            const Mesh* mesh = renderer->GetDrawMesh();
            if (mesh == nullptr || mesh->Indices().empty()) {
                continue;
            }
            const glm::mat4 model = renderer->GetDrawMatrix();
            for (int slot = 0; slot < slots; ++slot) {
                const Material* material = renderer->MaterialAt(slot);
                if (material == nullptr) {
                    material = renderer->FallbackMaterial();
                }
                if (material == nullptr) {
                    continue;
                }
                DrawItem drawn;
                // With three material slots and two sub-meshes, the slots draw sub-meshes 0, 1 and
                // 1.
                drawn.subMesh = std::min(slot, mesh->SubMeshCount() - 1);
                // The range is settled in a local item first, so a slot with nothing to draw never
                // enters the list.
                if (!DrawnIndices(*renderer, *mesh, drawn.subMesh, drawn)) {
                    continue;
                }
                DrawItem& item = items_.emplace_back(drawn);
                item.renderer = renderer;
                item.material = material;
                item.rendererBlock = renderer->RendererBlock();
                item.slotBlock = renderer->SlotBlock(slot);
                item.mesh = mesh;
                item.model = model;
                item.queue = material->RenderQueue();
                item.sortingOrder = renderer->SortingOrder();
                item.distance = distance;
                item.nearDistance = nearDistance;
                // The slot takes the low 8 bits and the enable order the bits above: enable order
                // 3 with slot 2 gives 770. Ties therefore go by renderer first, then by slot.
                item.order = (renderer->EnableOrder() << 8) | static_cast<uint64_t>(slot & 0xFF);
            }
            continue;
        }

        const Material* material = renderer->MaterialAt(0);
        if (material == nullptr) {
            material = renderer->FallbackMaterial();
        }
        if (material == nullptr) {
            continue;
        }
        GeometryWriter writer{geometry_};
        // The renderer appends to geometry shared by the whole pass, so its own range is whatever
        // lies between the index counts before and after the call.
        const uint32_t first = geometry_.IndexCount();
        renderer->WriteGeometry(view, writer);
        const uint32_t count = geometry_.IndexCount() - first;
        if (count == 0) {
            continue;
        }
        DrawItem& item = items_.emplace_back();
        item.renderer = renderer;
        item.material = material;
        item.rendererBlock = renderer->RendererBlock();
        item.slotBlock = renderer->SlotBlock(0);
        item.mainTexture = writer.mainTexture;
        item.firstIndex = first;
        item.indexCount = count;
        item.queue = material->RenderQueue();
        item.sortingOrder = renderer->SortingOrder();
        item.distance = distance;
        item.nearDistance = nearDistance;
        item.order = renderer->EnableOrder() << 8;
    }
    // Blobs wait until the loop has gathered all casters and receivers, and come before the sort
    // so that they take their place by queue.
    if (blobs) {
        AddBlobShadows();
    }
    std::sort(items_.begin(), items_.end(), DrawsBefore);
}

// Puts a soft dark quad under each caster that has a receiver below it. The quads go into the
// pass's geometry one after another and are drawn as a single item.
void RenderSystem::AddBlobShadows() {
    const uint32_t first = geometry_.IndexCount();
    // The floor keeps the division below away from zero.
    const float maxHeight = std::max(ShadowSettings::blobMaxHeight, 1e-3f);
    for (size_t i = 0; i < blobCasters_.size(); ++i) {
        const Bounds& caster = blobCasters_[i];
        if (InsideAnotherCaster(i)) {
            continue;
        }
        const glm::vec3 bottom = caster.center - glm::vec3(0.0f, caster.extents.y, 0.0f);
        // The highest receiver top at or below the caster's bottom, under its centre.
        float ground = 0.0f;
        bool found = false;
        for (const Bounds& receiver : blobReceivers_) {
            const glm::vec3 lo = receiver.Min();
            const glm::vec3 hi = receiver.Max();
            if (bottom.x < lo.x || bottom.x > hi.x || bottom.z < lo.z || bottom.z > hi.z) {
                continue;
            }
            // A receiver is its own top: an object resting on itself casts nothing.
            if (hi.y > bottom.y + 1e-3f || (found && hi.y <= ground)) {
                continue;
            }
            // With receiver tops at 0, 1 and 2 and a caster's bottom at 1.5, the result is 1 in
            // whatever order they come: 2 is above the bottom, and 0 loses to 1.
            ground = hi.y;
            found = true;
        }
        if (!found) {
            continue;
        }
        const float height = bottom.y - ground;
        // The shadow weakens linearly with height: at height 1 with a maximum of 4, fade is 0.75.
        // The clamp also covers the slightly negative height that the tolerance above allows.
        const float fade = 1.0f - std::clamp(height / maxHeight, 0.0f, 1.0f);
        if (fade <= 0.0f) {
            continue;
        }
        // Blobs widen as they fade, by up to a quarter: a fade of 0.75 gives a factor of 1.0625.
        const float r = std::max(caster.extents.x, caster.extents.z) * ShadowSettings::blobScale *
                        (1.0f + 0.25f * (1.0f - fade));
        // Raised a little so that the quad does not lie in the same plane as the ground and
        // flicker against it.
        const float y = ground + 0.01f;
        const glm::vec3 c(caster.center.x, y, caster.center.z);
        // Taken in this order the first three corners have an upward cross product, which is the
        // front side by the rule in Mesh.
        const glm::vec3 corners[4] = {c + glm::vec3(-r, 0, -r), c + glm::vec3(-r, 0, r),
                                      c + glm::vec3(r, 0, r), c + glm::vec3(r, 0, -r)};
        geometry_.AddQuad(corners, {0, 0, 1, 1},
                          Color(0, 0, 0, ShadowSettings::blobStrength * fade));
    }
    const uint32_t count = geometry_.IndexCount() - first;
    if (count == 0) {
        return;
    }
    // No single renderer stands behind this item, so its renderer and property blocks stay null.
    // The corners are already in world space, so the model matrix stays the identity.
    DrawItem& item = items_.emplace_back();
    item.material = &BuiltinResources::BlobShadowMaterial();
    item.mainTexture = &BuiltinResources::ParticleTexture();
    item.firstIndex = first;
    item.indexCount = count;
    item.queue = item.material->RenderQueue();
    item.order = 0;
}

namespace {

// Whether `inner` lies within `outer`, give or take a twentieth of the outer's size: a candy's
// layers swell and squash a little out of step with each other.
bool WithinCaster(const Bounds& inner, const Bounds& outer) {
    // The small constant leaves some slack on an axis where the outer box is flat. With an extent
    // of 1 the slack is 0.0501, so an inner box may stick out by 0.05 and still count as within.
    const glm::vec3 slack = outer.extents * 0.05f + 1e-4f;
    const glm::vec3 lo = outer.Min() - slack;
    const glm::vec3 hi = outer.Max() + slack;
    return glm::all(glm::greaterThanEqual(inner.Min(), lo)) &&
           glm::all(glm::lessThanEqual(inner.Max(), hi));
}

}  // namespace

// A caster inside another one's bounds (a candy's inner layers, a part within its figure) is in
// that one's shadow: its own blob would only darken the same spot again, once per layer. Of two
// casters each within the other the first casts.
bool RenderSystem::InsideAnotherCaster(size_t index) const {
    const Bounds& self = blobCasters_[index];
    for (size_t j = 0; j < blobCasters_.size(); ++j) {
        // For two equal boxes 0 and 1, box 0 skips box 1 because each is within the other and 1
        // comes later, so 0 casts; box 1 finds the earlier box 0 and does not. Without the index
        // test neither would cast.
        if (j != index && WithinCaster(self, blobCasters_[j]) &&
            (j < index || !WithinCaster(blobCasters_[j], self))) {
            return true;
        }
    }
    return false;
}

// Fits the light's view to the area ahead of the camera and gathers what casts into it. Null means
// no shadow map for this pass. Otherwise the result points at a member that the next call
// overwrites. It relies on UpdateLighting having run.
const ShadowMapPass* RenderSystem::PrepareShadowMap(const RenderView& view) {
    if (ShadowSettings::Tier() != ShadowTier::Map || !lighting_.hasLight) {
        return nullptr;
    }
    // A square of the ground ahead of the camera, seen along the light; its centre moves in
    // whole texels so the shadows' edges stay put while the camera moves.
    const float side = std::max(ShadowSettings::mapDistance, 1.0f);
    const glm::vec3 light = glm::normalize(lighting_.direction);
    // lookAt needs an up vector that is not parallel to the view direction, so a nearly vertical
    // light uses Z instead of Y.
    const glm::vec3 up = std::abs(light.y) > 0.99f ? glm::vec3(0, 0, 1) : glm::vec3(0, 1, 0);
    // Half a side ahead, so the square starts about at the camera: a side of 40 is centred 20
    // units in front.
    const glm::vec3 centre = view.position + view.forward * (side * 0.5f);
    // Built from the origin, so it is a pure rotation. If it followed the camera, the texel grid
    // would move along with it and the rounding below would achieve nothing.
    const glm::mat4 rotation = glm::lookAtLH(glm::vec3(0.0f), light, up);
    glm::vec4 local = rotation * glm::vec4(centre, 1.0f);
    const float texel = side / static_cast<float>(std::max(ShadowSettings::mapSize, 1));
    // With a side of 32 and a map of 1024 a texel is 0.03125, so an x of 1.04 becomes 33 texels,
    // or 1.03125. Only x and y are rounded, as z is depth and does not move the edges.
    local.x = std::floor(local.x / texel) * texel;
    local.y = std::floor(local.y / texel) * texel;
    const float half = side * 0.5f;
    // Depth reaches two sides each way from the centre, which takes in casters standing between
    // the light and the square.
    const glm::mat4 projection =
        glm::orthoLH_NO(local.x - half, local.x + half, local.y - half, local.y + half,
                        local.z - side * 2.0f, local.z + side * 2.0f);
    shadowMap_.lightViewProjection = projection * rotation;
    shadowMap_.size = std::max(ShadowSettings::mapSize, 16);
    shadowMap_.strength = ShadowSettings::mapStrength;

    shadowCasters_.clear();
    // Culling uses the light's volume and not the camera's, so an object out of view can still
    // throw its shadow into it. ShadowsOnly objects are included, since only Off is turned away
    // below.
    const Frustum frustum(shadowMap_.lightViewProjection);
    for (Renderer* renderer : Renderer::Active()) {
        if (renderer->GetDrawKind() != Renderer::DrawKind::Mesh ||
            renderer->GetShadowCastingMode() == ShadowCastingMode::Off) {
            continue;
        }
        const Mesh* mesh = renderer->GetDrawMesh();
        if (mesh == nullptr || mesh->Indices().empty() ||
            !frustum.Intersects(renderer->GetBounds())) {
            continue;
        }
        const glm::mat4 model = renderer->GetDrawMatrix();
        for (int slot = 0; slot < std::max(renderer->MaterialCount(), 1); ++slot) {
            const Material* material = renderer->MaterialAt(slot);
            if (material == nullptr) {
                material = renderer->FallbackMaterial();
            }
            // Only what draws opaque casts: blended surfaces let the light through.
            if (material == nullptr ||
                material->RenderQueue() >= RenderQueue::kTransparentQueueStart) {
                continue;
            }
            // Slots and index ranges follow the same rules as in CollectDraws, so a shadow matches
            // the part of the mesh that is drawn.
            DrawItem drawn;
            drawn.subMesh = std::min(slot, mesh->SubMeshCount() - 1);
            if (!DrawnIndices(*renderer, *mesh, drawn.subMesh, drawn)) {
                continue;
            }
            DrawItem& item = shadowCasters_.emplace_back(drawn);
            item.renderer = renderer;
            item.material = material;
            item.mesh = mesh;
            item.model = model;
        }
    }
    // Taken after the loop, when the vector no longer grows.
    shadowMap_.casters = shadowCasters_;
    return &shadowMap_;
}

// Fills overlay_ with the UI of one camera or, for a null camera, of the screen. Layers are
// visited in their sorted order, so later ones are drawn over earlier ones.
void RenderSystem::CollectUi(const Camera* camera, const RenderView& view) {
    overlay_.clear();
    for (const Layer& l : layers_) {
        // A null camera takes only the screen layers; any other takes only the layers bound to it.
        // A layer whose camera has gone matches neither case.
        if (camera == nullptr ? !l.onScreen : l.onScreen || l.camera.Get() != camera) {
            continue;
        }
        // The list is begun afresh for each layer, so its batches are copied into overlay_ before
        // the next layer reuses it. Their index ranges refer to geometry_, which keeps growing.
        uiList_.Begin(geometry_);
        l.layer->BuildUi(view, uiList_);
        uiList_.End();
        for (const UiDrawList::Batch& b : uiList_.Batches()) {
            DrawItem& item = overlay_.emplace_back();
            item.material = nullptr;  // the built-in UI material
            item.mainTexture = b.texture;
            item.firstIndex = b.firstIndex;
            item.indexCount = b.indexCount;
        }
    }
}

// Draws each line as a thin quad turned towards the camera, with a width set in pixels.
void RenderSystem::AddDebugLines(const RenderView& view) {
    const std::span<const DebugLines::Line> lines = DebugLines::Lines();
    // Also keeps a zero height out of the division below.
    if (lines.empty() || view.pixelHeight <= 0) {
        return;
    }
    // World units per screen pixel at distance 1 (perspective) or anywhere (orthographic).
    const float perPixel = 2.0f / (view.projection[1][1] * static_cast<float>(view.pixelHeight));
    const uint32_t first = geometry_.IndexCount();
    for (const DebugLines::Line& line : lines) {
        const glm::vec3 along = line.end - line.start;
        const glm::vec3 middle = (line.start + line.end) * 0.5f;
        // Parallel projection looks along one direction everywhere, so the eye's position plays no
        // part there.
        const glm::vec3 toEye = view.orthographic ? -view.forward : view.position - middle;
        // Perpendicular to both the line and the direction to the eye, so the quad shows its full
        // width to the viewer.
        glm::vec3 side = glm::cross(along, toEye);
        const float length = glm::length(side);
        if (length < 1e-12f) {
            continue;  // seen end on, or of no length
        }
        const float distance = view.orthographic ? 1.0f : glm::length(toEye);
        // Dividing by length makes `side` a unit vector, and half the width goes to each edge.
        // With projection[1][1] = 1 and 1000 pixels of height, a pixel covers 0.002 units at
        // distance 1 and 0.02 at distance 10. The distance is taken at the line's middle, so both
        // ends get the same width.
        side *= 0.5f * DebugLines::kWidthPixels * perPixel * distance / length;
        const glm::vec3 corners[4] = {line.start - side, line.start + side, line.end + side,
                                      line.end - side};
        geometry_.AddQuad(corners, {0, 0, 1, 1}, line.color);
    }
    const uint32_t count = geometry_.IndexCount() - first;
    // The item follows the camera's UI in overlay_, so the lines are drawn over it.
    if (count > 0) {
        DrawItem& item = overlay_.emplace_back();
        item.material = nullptr;  // the built-in UI material: unlit, blended, no depth test
        item.mainTexture = nullptr;
        item.firstIndex = first;
        item.indexCount = count;
    }
}

void RenderSystem::CaptureScreen(Texture2D& out) {
    // The size must match before reading, because ReadPixels writes four bytes for each screen
    // pixel into the texture's own buffer. A texture that already fits is not reinitialised.
    if (out.Width() != Screen::Width() || out.Height() != Screen::Height()) {
        out.Reinitialize(Screen::Width(), Screen::Height());
    }
    auto pixels = out.MutablePixels();
    // The null source is the screen. With the null backend the pixels come back as transparent
    // black, and the loop below turns them opaque.
    Backend().ReadPixels(nullptr, 0, 0, Screen::Width(), Screen::Height(), pixels.data());
    // A screen shows no transparency, whatever alpha the frame left behind.
    for (size_t i = 3; i < pixels.size(); i += 4) {
        pixels[i] = 255;
    }
    // Comes last, once colour and alpha are both final.
    out.Apply();
}

}  // namespace engine
