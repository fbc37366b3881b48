#pragma once

#include <span>

#include "engine/render/dynamic_geometry.h"
#include "engine/render/render_view.h"

namespace engine {

// One point of a ribbon: where, how wide, what colour, and the texture coordinate along it.
struct StripPoint {
    glm::vec3 position{0.0f};
    float width = 1.0f;
    Color color = Color::White();
    float u = 0.0f;
};

// Writes a ribbon through the points that always faces the camera (lines and trails). With
// `loop` the last point joins the first.
void AddCameraFacingStrip(DynamicGeometry& out, std::span<const StripPoint> points,
                          const RenderView& view, bool loop);

}  // namespace engine
