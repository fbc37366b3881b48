#pragma once

#include <glm/vec2.hpp>

#include "engine/core/fields.h"

namespace engine {

// An axis-aligned rectangle: its lower-left corner and its size.
struct Rect {
    float x = 0;
    float y = 0;
    float width = 0;
    float height = 0;

    constexpr Rect() = default;
    constexpr Rect(float x_, float y_, float width_, float height_)
        : x(x_), y(y_), width(width_), height(height_) {}
    static constexpr Rect FromMinMax(glm::vec2 min, glm::vec2 max) {
        return {min.x, min.y, max.x - min.x, max.y - min.y};
    }

    constexpr glm::vec2 Min() const { return {x, y}; }
    constexpr glm::vec2 Max() const { return {x + width, y + height}; }
    constexpr glm::vec2 Size() const { return {width, height}; }
    constexpr glm::vec2 Center() const { return {x + width * 0.5f, y + height * 0.5f}; }
    // Edges included, so that rectangles sharing an edge both take a point on it.
    constexpr bool Contains(glm::vec2 p) const {
        return p.x >= x && p.y >= y && p.x <= x + width && p.y <= y + height;
    }

    void VisitFields(FieldVisitor& v) {
        Field(v, "x", x);
        Field(v, "y", y);
        Field(v, "width", width);
        Field(v, "height", height);
    }

    friend constexpr bool operator==(const Rect&, const Rect&) = default;
};

}  // namespace engine
