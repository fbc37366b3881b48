/*
 * Records where a moving object has been and turns that path into a camera-facing strip.
 * PrepareFrame maintains the ring of points, which GetBounds and WriteGeometry then only read, so
 * it should run before them in a frame. The ring is described by first_ (the oldest slot) and
 * count_; points leave by moving these two, without touching the stored data.
 */
#include "engine/render/trail_renderer.h"

#include <algorithm>
#include <glm/geometric.hpp>

#include "engine/core/fields.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/render/builtin_resources.h"

namespace engine {

// Clearing keeps the capacity, which covers a full ring plus the extra head point that
// WriteGeometry may add.
TrailRenderer::TrailRenderer() : points_(kMaxPoints), strip_(kMaxPoints + 1) {
    strip_.clear();
}

glm::vec3 TrailRenderer::GetPosition(int index) const {
    if (index < 0 || static_cast<size_t>(index) >= count_) {
        return glm::vec3(0.0f);
    }
    return At(static_cast<size_t>(index)).position;
}

void TrailRenderer::PrepareFrame() {
    const float now = engine::Time::TimeSinceStart();
    // Expiry runs before the emitting check, so a trail that has stopped emitting still fades
    // away. Points are stored in time order, so the loop can stop at the first one young enough.
    while (count_ > 0 && now - At(0).time > time_) {
        first_ = (first_ + 1) % kMaxPoints;
        --count_;
    }
    if (!emitting_) {
        return;
    }
    const glm::vec3 here = GetTransform().Position();
    if (count_ > 0 && glm::distance(At(count_ - 1).position, here) < minVertexDistance_) {
        return;
    }
    if (count_ == kMaxPoints) {
        // Full: the oldest point makes room.
        first_ = (first_ + 1) % kMaxPoints;
        --count_;
    }
    // The slot wraps around: with first_ = 250 and count_ = 10 the new point goes to 260 % 256 =
    // 4.
    points_[(first_ + count_) % kMaxPoints] = {here, now};
    ++count_;
}

Bounds TrailRenderer::GetBounds() const {
    // Starts from the object's own position because the drawn head reaches it even when no point
    // is stored there.
    Bounds b(GetTransform().Position(), glm::vec3(0.0f));
    for (size_t i = 0; i < count_; ++i) {
        b.Encapsulate(At(i).position);
    }
    b.extents += glm::vec3(std::max(startWidth_, endWidth_) * 0.5f);
    return b;
}

const Material* TrailRenderer::FallbackMaterial() const {
    return &BuiltinResources::SpriteMaterial();
}

void TrailRenderer::WriteGeometry(const RenderView& view, GeometryWriter& out) {
    if (count_ == 0) {
        return;
    }
    const float now = engine::Time::TimeSinceStart();
    strip_.clear();
    auto add = [&](const glm::vec3& p, float age) {
        // 0 at the newest end, 1 where points fall off.
        const float t = time_ > 0.0f ? std::clamp(age / time_, 0.0f, 1.0f) : 1.0f;
        StripPoint s;
        s.position = p;
        s.width = startWidth_ + (endWidth_ - startWidth_) * t;
        s.color = LerpUnclamped(startColor_, endColor_, t);
        s.u = t;
        strip_.push_back(s);
    };
    for (size_t i = 0; i < count_; ++i) {
        add(At(i).position, now - At(i).time);
    }
    // The head follows the object between the points it leaves behind.
    const glm::vec3 here = GetTransform().Position();
    // Skipped when the newest point is already here, as in the frame it was added, which would
    // give a segment of no length.
    if (emitting_ && glm::distance(here, At(count_ - 1).position) > 1e-5f) {
        add(here, 0.0f);
    }
    AddCameraFacingStrip(out.geometry, strip_, view, false);
}

void TrailRenderer::VisitFields(FieldVisitor& v) {
    Super::VisitFields(v);
    Field(v, "time", time_);
    Field(v, "minVertexDistance", minVertexDistance_);
    Field(v, "startColor", startColor_);
    Field(v, "endColor", endColor_);
    Field(v, "startWidth", startWidth_);
    Field(v, "endWidth", endWidth_);
    Field(v, "emitting", emitting_);
}

}  // namespace engine
