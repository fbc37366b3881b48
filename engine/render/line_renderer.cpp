/*
 * Turns the line's points into a camera-facing strip, built again on each WriteGeometry call.
 * WorldPosition brings points to world space for both the strip and the bounds, so the two agree.
 * An index outside the list is ignored when setting and reads as zero.
 */
#include "engine/render/line_renderer.h"

#include <algorithm>
#include <glm/geometric.hpp>

#include "engine/core/fields.h"
#include "engine/core/scene_object.h"
#include "engine/render/builtin_resources.h"

namespace engine {

void LineRenderer::SetPosition(int index, const glm::vec3& p) {
    if (index >= 0 && static_cast<size_t>(index) < positions_.size()) {
        positions_[static_cast<size_t>(index)] = p;
    }
}

glm::vec3 LineRenderer::GetPosition(int index) const {
    if (index >= 0 && static_cast<size_t>(index) < positions_.size()) {
        return positions_[static_cast<size_t>(index)];
    }
    return glm::vec3(0.0f);
}

glm::vec3 LineRenderer::WorldPosition(size_t i) const {
    return useWorldSpace_ ? positions_[i] : GetTransform().TransformPoint(positions_[i]);
}

Bounds LineRenderer::GetBounds() const {
    if (positions_.empty()) {
        return Renderer::GetBounds();
    }
    // Starts as a zero-size box on the first point, so the world origin is not pulled in.
    Bounds b(WorldPosition(0), glm::vec3(0.0f));
    for (size_t i = 1; i < positions_.size(); ++i) {
        b.Encapsulate(WorldPosition(i));
    }
    // Half the wider end on each axis, as the ribbon can face any way: widths 0.1 and 0.3 add
    // 0.15.
    const float w = std::max(startWidth_, endWidth_) * 0.5f;
    b.extents += glm::vec3(w);
    return b;
}

const Material* LineRenderer::FallbackMaterial() const {
    return &BuiltinResources::SpriteMaterial();
}

void LineRenderer::WriteGeometry(const RenderView& view, GeometryWriter& out) {
    const size_t n = positions_.size();
    if (n < 2) {
        return;
    }
    strip_.resize(n);
    // The first pass stores in u the distance from the start; the second divides it by the full
    // length. Points at x = 0, 1 and 4 get t = 0, 0.25 and 1.
    float total = 0.0f;
    for (size_t i = 0; i < n; ++i) {
        strip_[i].position = WorldPosition(i);
        if (i > 0) {
            total += glm::distance(strip_[i - 1].position, strip_[i].position);
        }
        strip_[i].u = total;
    }
    // The closing segment counts too: with those points the total becomes 8 and the last point
    // gets t = 0.5.
    if (loop_) {
        total += glm::distance(strip_[n - 1].position, strip_[0].position);
    }
    for (size_t i = 0; i < n; ++i) {
        // When all points coincide, t comes from the index; n is at least 2 here, so n - 1 is not
        // zero.
        const float t = total > 0.0f ? strip_[i].u / total : static_cast<float>(i) / (n - 1);
        strip_[i].u = t;
        strip_[i].width = startWidth_ + (endWidth_ - startWidth_) * t;
        strip_[i].color = LerpUnclamped(startColor_, endColor_, t);
    }
    AddCameraFacingStrip(out.geometry, strip_, view, loop_);
}

void LineRenderer::VisitFields(FieldVisitor& v) {
    Super::VisitFields(v);
    Field(v, "positions", positions_);
    Field(v, "startColor", startColor_);
    Field(v, "endColor", endColor_);
    Field(v, "startWidth", startWidth_);
    Field(v, "endWidth", endWidth_);
    Field(v, "useWorldSpace", useWorldSpace_);
    Field(v, "loop", loop_);
}

}  // namespace engine
