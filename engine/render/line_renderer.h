/*
 * Holds a line's points and style and hands them to the renderer as geometry made for the current
 * view. The setters only store values; GetBounds and WriteGeometry read them when called, so a
 * change needs no rebuild call. Fewer than two points draw nothing.
 */
#pragma once

#include <vector>

#include "engine/render/renderer.h"
#include "engine/render/strip.h"

namespace engine {

// A line through its positions (world space, or the object's local space), drawn as a ribbon
// facing the camera whose colour and width go from the start values to the end values along the
// line's length.
class LineRenderer : public Renderer {
    FLOSS_OBJECT(LineRenderer, Renderer, "Engine.LineRenderer")

public:
    LineRenderer() = default;

    const std::vector<glm::vec3>& Positions() const { return positions_; }
    // Copies the points, so the caller's span need not outlive the call.
    void SetPositions(std::span<const glm::vec3> positions) {
        positions_.assign(positions.begin(), positions.end());
    }
    int PositionCount() const { return static_cast<int>(positions_.size()); }
    // A negative count empties the list, and a smaller one drops points from the end. Set the
    // count before using SetPosition, which does not grow the list.
    void SetPositionCount(int count) {
        positions_.resize(count > 0 ? static_cast<size_t>(count) : 0);
    }
    void SetPosition(int index, const glm::vec3& p);
    glm::vec3 GetPosition(int index) const;

    const Color& StartColor() const { return startColor_; }
    const Color& EndColor() const { return endColor_; }
    void SetStartColor(const Color& c) { startColor_ = c; }
    void SetEndColor(const Color& c) { endColor_ = c; }
    float StartWidth() const { return startWidth_; }
    float EndWidth() const { return endWidth_; }
    void SetStartWidth(float w) { startWidth_ = w; }
    void SetEndWidth(float w) { endWidth_ = w; }
    void SetWidth(float w) { startWidth_ = endWidth_ = w; }
    bool UseWorldSpace() const { return useWorldSpace_; }
    void SetUseWorldSpace(bool world) { useWorldSpace_ = world; }
    bool Loop() const { return loop_; }
    void SetLoop(bool loop) { loop_ = loop; }

    Bounds GetBounds() const override;
    // Dynamic, since the strip depends on the view passed to WriteGeometry.
    DrawKind GetDrawKind() const override { return DrawKind::Dynamic; }
    void WriteGeometry(const RenderView& view, GeometryWriter& out) override;
    const Material* FallbackMaterial() const override;

    void VisitFields(FieldVisitor& v) override;

private:
    // The index is not checked and must be below positions_.size().
    glm::vec3 WorldPosition(size_t i) const;

    std::vector<glm::vec3> positions_;
    Color startColor_ = Color::White();
    Color endColor_ = Color::White();
    float startWidth_ = 0.1f;
    float endWidth_ = 0.1f;
    // When true, the points are used as they are, so moving the object does not move the line.
    bool useWorldSpace_ = true;
    bool loop_ = false;
    std::vector<StripPoint> strip_;  // reused every frame
};

}  // namespace engine
