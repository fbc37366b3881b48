#pragma once

#include <algorithm>
#include <cmath>
#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "engine/physics/bounds.h"

namespace engine::detail {

// Bounds of a box with half size `half` centred at `center`, turned by `rotation`.
inline Bounds RotatedBoxBounds(const glm::vec3& center, const glm::quat& rotation,
                               const glm::vec3& half) {
    const glm::mat3 r = glm::mat3_cast(rotation);
    glm::vec3 extents(0.0f);
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col) {
            extents[row] += std::abs(r[col][row]) * half[col];
        }
    }
    return Bounds{center, extents};
}

inline float MaxComponent(const glm::vec3& v) {
    return std::max(v.x, std::max(v.y, v.z));
}

}  // namespace engine::detail
