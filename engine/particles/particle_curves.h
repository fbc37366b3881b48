#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/color.h"
#include "engine/core/pooled_memory.h"

namespace engine {

class FieldVisitor;

// A value over normalised time as straight segments between keys (sorted by time). No keys: 1.
struct ParticleCurve {
    struct Key {
        float time = 0.0f;
        float value = 0.0f;
        void VisitFields(FieldVisitor& v);
    };
    PooledVector<Key> keys;  // pooled, so a copied system takes the last one's room

    float Evaluate(float t) const;
    void VisitFields(FieldVisitor& v);
};

// Colour over normalised time: colour keys and alpha keys, each blended linearly. No keys: white.
struct Gradient {
    struct ColorKey {
        Color color = Color::White();
        float time = 0.0f;
        void VisitFields(FieldVisitor& v);
    };
    struct AlphaKey {
        float alpha = 1.0f;
        float time = 0.0f;
        void VisitFields(FieldVisitor& v);
    };
    // Pooled, as the keys of a curve.
    PooledVector<ColorKey> colorKeys;
    PooledVector<AlphaKey> alphaKeys;

    Color Evaluate(float t) const;
    void VisitFields(FieldVisitor& v);
};

// A number that is a constant, a random pick between two constants, or a curve over time (times
// a multiplier).
struct MinMaxCurve {
    enum class Mode : int32_t { Constant = 0, Curve = 1, TwoConstants = 3 };
    Mode mode = Mode::Constant;
    float constantMin = 0.0f;
    float constantMax = 0.0f;  // the constant in Constant mode
    ParticleCurve curve;
    float curveMultiplier = 1.0f;

    MinMaxCurve() = default;
    MinMaxCurve(float constant) : constantMax(constant) {}
    MinMaxCurve(float min, float max)
        : mode(Mode::TwoConstants), constantMin(min), constantMax(max) {}

    // `time` is normalised (0..1); `random` a uniform pick in [0, 1].
    float Evaluate(float time, float random) const;
    float Constant() const { return constantMax; }
    void VisitFields(FieldVisitor& v);
};

// A colour that is a constant, a gradient over time, a random pick between two colours, or a
// random point of the gradient (confetti of many colours from one list).
struct MinMaxGradient {
    enum class Mode : int32_t { Color = 0, Gradient = 1, TwoColors = 2, RandomColor = 4 };
    Mode mode = Mode::Color;
    engine::Color colorMin = engine::Color::White();
    engine::Color colorMax = engine::Color::White();  // the colour in Color mode
    engine::Gradient gradient;

    MinMaxGradient() = default;
    MinMaxGradient(const engine::Color& c) : colorMax(c) {}
    MinMaxGradient(const engine::Color& a, const engine::Color& b)
        : mode(Mode::TwoColors), colorMin(a), colorMax(b) {}

    engine::Color Evaluate(float time, float random) const;
    void VisitFields(FieldVisitor& v);
};

}  // namespace engine
