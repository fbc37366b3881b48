#pragma once

#include <vector>

#include "engine/render/dynamic_geometry.h"
#include "engine/render/render_view.h"

namespace engine {

class Camera;
class Texture;

// Triangles of a user interface, drawn in the order they are added (sibling order), after the
// camera's own renderers and without depth testing, blended by alpha. Vertex colours tint the
// texture (null texture: plain colour). Coordinates are world space for a layer on a camera,
// pixels from the bottom left for a screen layer.
class UiDrawList {
public:
    struct Batch {
        const Texture* texture = nullptr;
        uint32_t firstIndex = 0;
        uint32_t indexCount = 0;
    };

    // Triangles added from now on sample `texture`.
    void SetTexture(const Texture* texture);
    uint32_t AddVertex(const glm::vec3& position, const glm::vec2& uv, const Color& color);
    void AddTriangle(uint32_t a, uint32_t b, uint32_t c);
    // Corners bottom-left, top-left, top-right, bottom-right; uv = (u0, v0, u1, v1).
    void AddQuad(const glm::vec3 (&corners)[4], const glm::vec4& uv, const Color& color,
                 const Texture* texture);

    std::span<const Batch> Batches() const { return batches_; }

    // Used by the render system around each layer.
    void Begin(DynamicGeometry& geometry);
    void End();

private:
    DynamicGeometry* geometry_ = nullptr;
    const Texture* texture_ = nullptr;
    std::vector<Batch> batches_;
};

// A user interface the renderer draws each frame (the UI module's canvases implement it).
class UiLayer {
public:
    virtual ~UiLayer() = default;
    // Adds this frame's triangles. `view` is the camera's, or for a screen layer an orthographic
    // view of the screen in pixels.
    virtual void BuildUi(const RenderView& view, UiDrawList& out) = 0;
};

}  // namespace engine
