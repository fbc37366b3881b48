/*
 * Holds keys sorted by time and computes the value between them. Each way of changing the keys
 * ends in Sort, because Evaluate finds its segment by binary search. Evaluate itself only reads
 * and never sorts.
 */
#include "engine/core/curve.h"

#include <algorithm>

namespace engine {

Curve::Curve(std::vector<Keyframe> keys, Interpolation interpolation)
    : keys_(keys.begin(), keys.end()), interpolation_(interpolation) {
    Sort();
}

Curve Curve::Line(float t0, float v0, float t1, float v1) {
    // Equal times give slope 0 instead of a division by zero. Linear ignores the slopes, but they
    // keep the line straight if the curve is switched to Smooth.
    const float slope = t1 != t0 ? (v1 - v0) / (t1 - t0) : 0.0f;
    return Curve({{t0, v0, slope, slope}, {t1, v1, slope, slope}}, Interpolation::Linear);
}

void Curve::SetKeys(std::vector<Keyframe> keys) {
    keys_.assign(keys.begin(), keys.end());
    Sort();
}

void Curve::AddKey(float time, float value) {
    keys_.push_back({time, value, 0, 0});
    Sort();
}

void Curve::Sort() {
    // Keys come nearly always in order and few: an insertion sort, stable as the keys need and,
    // unlike std::stable_sort's buffer, without an allocation for each curve copied.
    for (size_t i = 1; i < keys_.size(); ++i) {
        const Keyframe key = keys_[i];
        size_t j = i;
        for (; j > 0 && key.time < keys_[j - 1].time; --j) {
            keys_[j] = keys_[j - 1];
        }
        keys_[j] = key;
    }
}

float Curve::Evaluate(float time) const {
    if (keys_.empty()) {
        return 0.0f;
    }
    // The end checks come first because the segment lookup below needs a key on both sides of
    // `time`.
    if (time <= keys_.front().time) {
        return keys_.front().value;
    }
    if (time >= keys_.back().time) {
        return keys_.back().value;
    }
    // First key after `time`; the segment is [next - 1, next].
    auto next = std::upper_bound(keys_.begin(), keys_.end(), time,
                                 [](float t, const Keyframe& k) { return t < k.time; });
    const Keyframe& a = *(next - 1);
    const Keyframe& b = *next;
    const float span = b.time - a.time;
    if (span <= 0.0f || interpolation_ == Interpolation::Constant) {
        return a.value;
    }
    const float s = (time - a.time) / span;
    if (interpolation_ == Interpolation::Linear) {
        return a.value + (b.value - a.value) * s;
    }
    // Tangents are slopes per unit of time while s runs from 0 to 1, hence the factor `span`. Keys
    // (0, 0) and (2, 4) with zero tangents give 0.625 at time 0.5.
    const float s2 = s * s;
    const float s3 = s2 * s;
    const float h00 = 2 * s3 - 3 * s2 + 1;
    const float h10 = s3 - 2 * s2 + s;
    const float h01 = -2 * s3 + 3 * s2;
    const float h11 = s3 - s2;
    return h00 * a.value + h10 * span * a.outTangent + h01 * b.value + h11 * span * b.inTangent;
}

void Curve::VisitFields(FieldVisitor& v) {
    Field(v, "keys", keys_);
    Field(v, "interpolation", interpolation_);
    // A reading visitor may have filled in keys in any order.
    Sort();
}

}  // namespace engine
