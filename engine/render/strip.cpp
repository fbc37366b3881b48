/*
 * Builds a ribbon from a list of points by placing two vertices at each, half a width to either
 * side, and joining each pair to the one before with two triangles. The sideways direction is
 * perpendicular to both the line and the direction to the camera, which turns the ribbon's face to
 * the viewer.
 */
#include "engine/render/strip.h"

#include <glm/geometric.hpp>

namespace engine {

namespace {

// Vectors too short to have a usable direction give the fallback, which keeps coincident points
// from producing NaN vertices.
glm::vec3 SafeNormalize(const glm::vec3& v, const glm::vec3& fallback) {
    const float length = glm::length(v);
    return length > 1e-6f ? v / length : fallback;
}

}  // namespace

void AddCameraFacingStrip(DynamicGeometry& out, std::span<const StripPoint> points,
                          const RenderView& view, bool loop) {
    const size_t n = points.size();
    if (n < 2) {
        return;
    }
    // A loop visits its first point again at k == n, giving n segments instead of n - 1.
    const size_t count = loop ? n + 1 : n;
    uint32_t previous = 0;
    for (size_t k = 0; k < count; ++k) {
        const StripPoint& p = points[k % n];
        // Direction along the line here: the average of the segments on either side.
        glm::vec3 tangent;
        if (loop) {
            // Adding n before subtracting 1 keeps the unsigned index from wrapping at k = 0. Steps
            // 0 and n get the same tangent, so the two ends of the loop meet exactly.
            tangent = points[(k + 1) % n].position - points[(k + n - 1) % n].position;
        } else if (k == 0) {
            tangent = points[1].position - p.position;
        } else if (k == n - 1) {
            tangent = p.position - points[n - 2].position;
        } else {
            tangent = points[k + 1].position - points[k - 1].position;
        }
        tangent = SafeNormalize(tangent, view.right);
        // An orthographic camera looks along one direction everywhere, so its position does not
        // matter.
        const glm::vec3 toCamera = view.orthographic
                                       ? -view.forward
                                       : SafeNormalize(view.position - p.position, -view.forward);
        const glm::vec3 side =
            SafeNormalize(glm::cross(tangent, toCamera), view.up) * (p.width * 0.5f);
        // The repeated first point ends the texture at 1; its own u would run the closing segment
        // backwards.
        const float u = loop && k == n ? 1.0f : p.u;
        const uint32_t a = out.AddVertex(p.position - side, {u, 0.0f}, p.color);
        out.AddVertex(p.position + side, {u, 1.0f}, p.color);
        if (k > 0) {
            // Relies on each point's two vertices having consecutive indices, the minus side
            // first.
            out.AddTriangle(previous, previous + 1, a + 1);
            out.AddTriangle(previous, a + 1, a);
        }
        previous = a;
    }
}

}  // namespace engine
