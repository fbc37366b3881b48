/*
 * Builds, grows, tests and transforms axis-aligned boxes; growing goes through the min and max
 * corners, while testing and transforming work straight on centre and half-size.
 */
#include "engine/render/bounds.h"

#include <glm/common.hpp>

namespace engine {

Bounds Bounds::Enclosing(std::span<const glm::vec3> points) {
    if (points.empty()) {
        return {};
    }
    // Seeding from the first point, not from zero, keeps the origin out of the box unless the
    // points surround it.
    glm::vec3 lo = points[0];
    glm::vec3 hi = points[0];
    for (const glm::vec3& p : points) {
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
    }
    return FromMinMax(lo, hi);
}

bool Bounds::Contains(const glm::vec3& p) const {
    const glm::vec3 d = glm::abs(p - center);
    return d.x <= extents.x && d.y <= extents.y && d.z <= extents.z;
}

void Bounds::Encapsulate(const glm::vec3& p) {
    *this = FromMinMax(glm::min(Min(), p), glm::max(Max(), p));
}

void Bounds::Encapsulate(const Bounds& other) {
    *this = FromMinMax(glm::min(Min(), other.Min()), glm::max(Max(), other.Max()));
}

Bounds Bounds::Transformed(const glm::mat4& m) const {
    const glm::vec3 c = glm::vec3(m * glm::vec4(center, 1.0f));
    // Half-size of the rotated box: the absolute matrix applied to the extents.
    glm::vec3 e(0.0f);
    // glm indexes the column first, so m[1][0] is how much y feeds into x. A quarter turn about Z
    // takes extents (2, 1, 0) to (1, 2, 0).
    for (int row = 0; row < 3; ++row) {
        e[row] = glm::abs(m[0][row]) * extents.x + glm::abs(m[1][row]) * extents.y +
                 glm::abs(m[2][row]) * extents.z;
    }
    Bounds b;
    b.center = c;
    b.extents = e;
    return b;
}

}  // namespace engine
