#pragma once

#include <cstdint>
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>
#include <span>

#include "engine/core/color.h"
#include "engine/render/dynamic_geometry.h"
#include "engine/render/gpu_handle.h"
#include "engine/render/render_view.h"
#include "engine/render/shadows.h"

namespace engine {

class Material;
class MaterialPropertyBlock;
class Mesh;
class Renderer;
class RenderTexture;
class Texture;

// One thing to draw: a sub-mesh with its placement, or a range of the pass's made-each-frame
// geometry, with the material and property blocks that colour it.
struct DrawItem {
    const Renderer* renderer = nullptr;
    const Material* material = nullptr;
    const MaterialPropertyBlock* rendererBlock = nullptr;
    const MaterialPropertyBlock* slotBlock = nullptr;
    const Mesh* mesh = nullptr;  // null: a range of CameraPass::geometry
    int subMesh = 0;
    const Texture* mainTexture = nullptr;  // made-each-frame geometry: its "_MainTex"
    // The range of the geometry's indices; for a mesh, a part of its list within the sub-mesh
    // (a count of 0: the whole sub-mesh).
    uint32_t firstIndex = 0;
    uint32_t indexCount = 0;
    glm::mat4 model{1.0f};
    int queue = 0;
    int sortingOrder = 0;
    float distance = 0.0f;      // of the bounds' centre, squared, from the camera
    float nearDistance = 0.0f;  // of the bounds' nearest point, squared
    uint64_t order = 0;
};

// The main light and the ambient light as the lit shader sees them.
struct LightingState {
    bool hasLight = false;
    glm::vec3 direction{0.0f, -1.0f, 0.0f};  // where the light travels
    glm::vec3 color{1.0f};                   // colour times intensity
    glm::vec3 ambientSky{0.0f};
    glm::vec3 ambientEquator{0.0f};
    glm::vec3 ambientGround{0.0f};
};

// One camera drawing into one target.
struct CameraPass {
    const RenderTexture* target = nullptr;  // null: the screen
    int targetWidth = 0;
    int targetHeight = 0;
    glm::ivec4 viewport{0};  // x, y, width, height in pixels
    bool clearColor = false;
    bool clearDepth = false;
    Color clearColorValue;
    const Material* skybox = nullptr;  // drawn over the cleared target before anything else
    RenderView view;
    std::span<const DrawItem> items;    // in drawing order
    std::span<const DrawItem> overlay;  // UI, drawn last, in order, without depth testing
    const DynamicGeometry* geometry = nullptr;
    const LightingState* lighting = nullptr;
    // The shadow map to draw first and let receivers sample; null without one.
    const ShadowMapPass* shadowMap = nullptr;
    // Drawn at the render scale (RenderScale) when it goes to the screen: the world of a base
    // camera, and of an overlay camera that draws against the depth it left. UI (`overlay`, and
    // passes not marked) is drawn at the screen's own pixels.
    bool scaled = false;
};

// Where frames go: the GL backend, or the null backend of runs without a GPU (which draws
// nothing and reads back transparent black). The game never knows which one runs.
class RenderBackend : public GpuResourceOwner {
public:
    virtual const char* Name() const = 0;
    virtual bool HasGpu() const = 0;
    // The size of the window's drawable area, when there is a window (the screen can be drawn
    // straight into it when the sizes agree).
    virtual void SetWindowSize(int /*width*/, int /*height*/) {}
    virtual void BeginFrame(int /*screenWidth*/, int /*screenHeight*/) {}
    virtual void RenderPass(const CameraPass& /*pass*/) {}
    // Shows the frame in the window (the window swaps buffers afterwards).
    virtual void EndFrame() {}
    // RGBA, the bottom row first; `source` null reads the screen (before the window shows it).
    virtual void ReadPixels(const RenderTexture* source, int x, int y, int width, int height,
                            uint8_t* rgba) = 0;
};

}  // namespace engine
