#pragma once

#include <memory>
#include <vector>

#include "engine/app/player_loop.h"
#include "engine/core/bounds.h"
#include "engine/core/object.h"
#include "engine/render/render_backend.h"
#include "engine/render/ui_draw_list.h"

namespace engine {

class Camera;
class Texture2D;

// Draws the frame at the render step of the player loop: every enabled base camera in order of
// depth (each followed by the overlay cameras of its stack), then the screen's UI layers. Per
// camera: clear (solid colour, skybox or depth), opaque renderers by queue and front to back by
// their bounds' centres (of nested ones sharing a centre, the outermost first), then
// transparent ones by queue, sorting order and distance back to front, then the camera's UI
// and, for a base camera, the frame's debug lines (DebugLines), which are dropped afterwards.
// Layers outside the camera's culling mask and renderers outside its view are skipped.
//
// Without a GPU backend (the default, and headless runs) nothing is drawn, but everything the
// game can observe still happens (trails follow their objects; read-backs give transparent
// black). The lists it builds keep their capacity, so a steady scene allocates nothing per frame.
class RenderSystem final : public LoopSystem {
public:
    static RenderSystem& Instance();
    // Adds the render step to the player loop.
    static void Install();
    static void Uninstall();

    static RenderBackend& Backend();
    // Takes over a backend (the window installs the GL one); null goes back to the null backend.
    static void SetBackend(std::unique_ptr<RenderBackend> backend);
    static bool HasGpu() { return Backend().HasGpu(); }

    void Render() override;
    // Draws one camera (with its stack) into its target now, outside the frame.
    void RenderCamera(Camera& camera);

    // The screen's pixels as the last frame drew them (opaque: a screen has no transparency;
    // black without a GPU). Read it before the window shows the frame.
    void CaptureScreen(Texture2D& out);

    // UI layers: on a camera (drawn with it, after its renderers) or, with camera null, on the
    // screen after every camera. Lower order draws first; equal orders in the order added.
    void AddUiLayer(UiLayer& layer, Camera* camera, int order = 0);
    void RemoveUiLayer(UiLayer& layer);

    struct Stats {
        int cameras = 0;
        int drawItems = 0;
        int culled = 0;
        uint32_t dynamicVertices = 0;
    };
    const Stats& LastFrameStats() const { return stats_; }

private:
    RenderSystem() = default;
    struct Layer {
        UiLayer* layer;
        Weak<Camera> camera;
        bool onScreen;
        int order;
        uint64_t sequence;
    };

    void RenderStack(Camera& base);
    void RenderOne(Camera& camera, bool isOverlay, const RenderTexture* target, int targetWidth,
                   int targetHeight);
    void CollectDraws(const Camera& camera, const RenderView& view);
    void CollectUi(const Camera* camera, const RenderView& view);
    // The frame's debug lines over the world, as one more overlay batch.
    void AddDebugLines(const RenderView& view);
    void UpdateLighting();
    // Blob tier: one soft quad under each caster, on the highest receiver below it.
    void AddBlobShadows();
    bool InsideAnotherCaster(size_t index) const;
    // Map tier: the light's view of a square around the camera's view, and what casts into it.
    const ShadowMapPass* PrepareShadowMap(const RenderView& view);

    std::vector<Camera*> cameras_;
    std::vector<DrawItem> items_;
    std::vector<DrawItem> overlay_;
    DynamicGeometry geometry_;
    UiDrawList uiList_;
    std::vector<Layer> layers_;
    uint64_t layerSequence_ = 0;
    LightingState lighting_;
    Stats stats_;
    std::vector<Bounds> blobCasters_;
    std::vector<Bounds> blobReceivers_;
    std::vector<DrawItem> shadowCasters_;
    ShadowMapPass shadowMap_;
};

}  // namespace engine
