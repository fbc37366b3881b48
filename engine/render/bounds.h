#pragma once

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>
#include <span>

namespace engine {

// An axis-aligned box: centre and half-size.
struct Bounds {
    glm::vec3 center{0.0f};
    glm::vec3 extents{0.0f};

    Bounds() = default;
    Bounds(const glm::vec3& c, const glm::vec3& size) : center(c), extents(size * 0.5f) {}

    static Bounds FromMinMax(const glm::vec3& min, const glm::vec3& max) {
        return Bounds((min + max) * 0.5f, max - min);
    }
    // The smallest box holding every point; an empty box at the origin for no points.
    static Bounds Enclosing(std::span<const glm::vec3> points);

    glm::vec3 Size() const { return extents * 2.0f; }
    glm::vec3 Min() const { return center - extents; }
    glm::vec3 Max() const { return center + extents; }
    bool Contains(const glm::vec3& p) const;
    void Encapsulate(const glm::vec3& p);
    void Encapsulate(const Bounds& other);
    // The axis-aligned box around this box after the transform.
    Bounds Transformed(const glm::mat4& m) const;

    friend bool operator==(const Bounds&, const Bounds&) = default;
};

}  // namespace engine
