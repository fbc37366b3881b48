/*
 * Evaluates the curves and gradients that particle settings are made of. Sample does the key
 * search and the blending for a single number; ParticleCurve calls it once and Gradient once per
 * channel, while MinMaxCurve and MinMaxGradient choose by mode between a constant, a blend of two
 * and a lookup in their keys. No random numbers are drawn here: the caller passes one in.
 */
#include "engine/particles/particle_curves.h"

#include <algorithm>

#include "engine/core/fields.h"

namespace engine {

namespace {

// Needs keys sorted by time; outside their range the first or last value holds. Keys (0, 2) and
// (0.5, 6) at t 0.25 give f 0.5 and the result 4. Two keys at the same time make a step: that
// exact time gives the earlier key, and later times blend on from the second.
template <class K, class Get>
float Sample(const PooledVector<K>& keys, float t, float none, Get get) {
    if (keys.empty()) {
        return none;
    }
    if (t <= keys.front().time) {
        return get(keys.front());
    }
    for (size_t i = 1; i < keys.size(); ++i) {
        if (t <= keys[i].time) {
            const float span = keys[i].time - keys[i - 1].time;
            const float f = span > 0.0f ? (t - keys[i - 1].time) / span : 1.0f;
            return get(keys[i - 1]) + (get(keys[i]) - get(keys[i - 1])) * f;
        }
    }
    return get(keys.back());
}

}  // namespace

void ParticleCurve::Key::VisitFields(FieldVisitor& v) {
    Field(v, "time", time);
    Field(v, "value", value);
}

float ParticleCurve::Evaluate(float t) const {
    return Sample(keys, t, 1.0f, [](const Key& k) { return k.value; });
}

void ParticleCurve::VisitFields(FieldVisitor& v) {
    Field(v, "keys", keys);
}

void Gradient::ColorKey::VisitFields(FieldVisitor& v) {
    Field(v, "color", color);
    Field(v, "time", time);
}

void Gradient::AlphaKey::VisitFields(FieldVisitor& v) {
    Field(v, "alpha", alpha);
    Field(v, "time", time);
}

Color Gradient::Evaluate(float t) const {
    Color c = Color::White();
    c.r = Sample(colorKeys, t, 1.0f, [](const ColorKey& k) { return k.color.r; });
    c.g = Sample(colorKeys, t, 1.0f, [](const ColorKey& k) { return k.color.g; });
    c.b = Sample(colorKeys, t, 1.0f, [](const ColorKey& k) { return k.color.b; });
    c.a = Sample(alphaKeys, t, 1.0f, [](const AlphaKey& k) { return k.alpha; });
    return c;
}

void Gradient::VisitFields(FieldVisitor& v) {
    Field(v, "colorKeys", colorKeys);
    Field(v, "alphaKeys", alphaKeys);
}

float MinMaxCurve::Evaluate(float time, float random) const {
    switch (mode) {
        case Mode::Curve:
            return curve.Evaluate(time) * curveMultiplier;
        case Mode::TwoConstants:
            // The bounds 2 and 6 with a random value of 0.25 give 3.
            return constantMin + (constantMax - constantMin) * random;
        case Mode::Constant:
            break;
    }
    return constantMax;
}

void MinMaxCurve::VisitFields(FieldVisitor& v) {
    Field(v, "mode", mode);
    Field(v, "constantMin", constantMin);
    // Visited under the name of its Constant mode use, though it is also the upper bound in
    // TwoConstants mode.
    Field(v, "constant", constantMax);
    Field(v, "curve", curve);
    Field(v, "curveMultiplier", curveMultiplier);
}

engine::Color MinMaxGradient::Evaluate(float time, float random) const {
    switch (mode) {
        case Mode::Gradient:
            return gradient.Evaluate(time);
        case Mode::TwoColors:
            return LerpUnclamped(colorMin, colorMax, random);
        case Mode::RandomColor:
            // Time plays no part here, so a caller that keeps its random value keeps its colour.
            return gradient.Evaluate(random);
        case Mode::Color:
            break;
    }
    return colorMax;
}

void MinMaxGradient::VisitFields(FieldVisitor& v) {
    Field(v, "mode", mode);
    Field(v, "colorMin", colorMin);
    Field(v, "color", colorMax);
    Field(v, "gradient", gradient);
}

}  // namespace engine
