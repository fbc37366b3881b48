#pragma once

#include <span>
#include <string_view>
#include <vector>

#include "engine/core/fields.h"
#include "engine/core/pooled_memory.h"

namespace engine {

// One point of a curve: a value at a time, with the slopes the curve leaves it with.
struct Keyframe {
    float time = 0;
    float value = 0;
    float inTangent = 0;   // slope arriving at this key
    float outTangent = 0;  // slope leaving it

    void VisitFields(FieldVisitor& v) {
        Field(v, "time", time);
        Field(v, "value", value);
        Field(v, "inTangent", inTangent);
        Field(v, "outTangent", outTangent);
    }
};

// A float over time through keyframes sorted by time: audio roll-off over distance, procedural
// animation tracks. Before the first key and after the last the end values hold.
class Curve {
public:
    enum class Interpolation {
        Smooth,    // cubic Hermite through the keys' tangents
        Linear,    // straight lines between keys; tangents ignored
        Constant,  // each key's value holds until the next key
    };

    Curve() = default;
    explicit Curve(std::vector<Keyframe> keys, Interpolation interpolation = Interpolation::Smooth);

    // A straight line from (t0, v0) to (t1, v1).
    static Curve Line(float t0, float v0, float t1, float v1);

    float Evaluate(float time) const;

    std::span<const Keyframe> Keys() const { return keys_; }
    // Replaces the keys; they are sorted by time.
    void SetKeys(std::vector<Keyframe> keys);
    void AddKey(float time, float value);
    Interpolation GetInterpolation() const { return interpolation_; }
    void SetInterpolation(Interpolation interpolation) { interpolation_ = interpolation; }
    bool Empty() const { return keys_.empty(); }
    // Time of the first and the last key (0 for an empty curve).
    float StartTime() const { return keys_.empty() ? 0.0f : keys_.front().time; }
    float EndTime() const { return keys_.empty() ? 0.0f : keys_.back().time; }

    void VisitFields(FieldVisitor& v);

private:
    void Sort();

    PooledVector<Keyframe> keys_;  // pooled: a level's curves made again take the last ones'
    Interpolation interpolation_ = Interpolation::Smooth;
};

}  // namespace engine
