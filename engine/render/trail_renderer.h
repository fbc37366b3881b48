#pragma once

#include <vector>

#include "engine/render/renderer.h"
#include "engine/render/strip.h"

namespace engine {

// A ribbon behind its moving object: each frame (while emitting) the object's position joins the
// trail when it has moved at least `minVertexDistance` from the last point, and points older
// than `time` seconds fall off. The newest end has the start colour and width, the oldest the end
// values. Points are kept in a ring of fixed size (kMaxPoints), so a trail never allocates.
class TrailRenderer : public Renderer {
    FLOSS_OBJECT(TrailRenderer, Renderer, "Engine.TrailRenderer")

public:
    static constexpr size_t kMaxPoints = 256;

    TrailRenderer();

    float Time() const { return time_; }
    void SetTime(float seconds) { time_ = seconds; }
    float MinVertexDistance() const { return minVertexDistance_; }
    void SetMinVertexDistance(float d) { minVertexDistance_ = d; }
    const Color& StartColor() const { return startColor_; }
    const Color& EndColor() const { return endColor_; }
    void SetStartColor(const Color& c) { startColor_ = c; }
    void SetEndColor(const Color& c) { endColor_ = c; }
    float StartWidth() const { return startWidth_; }
    float EndWidth() const { return endWidth_; }
    void SetStartWidth(float w) { startWidth_ = w; }
    void SetEndWidth(float w) { endWidth_ = w; }
    bool Emitting() const { return emitting_; }
    void SetEmitting(bool on) { emitting_ = on; }

    // Drops every point.
    void Clear() { count_ = 0; }
    int PositionCount() const { return static_cast<int>(count_); }
    // Point i, oldest first.
    glm::vec3 GetPosition(int index) const;

    Bounds GetBounds() const override;
    DrawKind GetDrawKind() const override { return DrawKind::Dynamic; }
    void PrepareFrame() override;
    void WriteGeometry(const RenderView& view, GeometryWriter& out) override;
    const Material* FallbackMaterial() const override;

    void VisitFields(FieldVisitor& v) override;

private:
    struct Point {
        glm::vec3 position;
        float time;
    };
    const Point& At(size_t i) const { return points_[(first_ + i) % kMaxPoints]; }

    float time_ = 5.0f;
    float minVertexDistance_ = 0.1f;
    Color startColor_ = Color::White();
    Color endColor_ = Color(1, 1, 1, 0);
    float startWidth_ = 0.2f;
    float endWidth_ = 0.0f;
    bool emitting_ = true;

    std::vector<Point> points_;
    size_t first_ = 0;
    size_t count_ = 0;
    std::vector<StripPoint> strip_;
};

}  // namespace engine
