#pragma once

#include <cstdint>

namespace engine {

// Where a text sits in its box; shared by canvas texts and texts in the world.
enum class TextAnchor : int32_t {
    UpperLeft = 0,
    UpperCenter = 1,
    UpperRight = 2,
    MiddleLeft = 3,
    MiddleCenter = 4,
    MiddleRight = 5,
    LowerLeft = 6,
    LowerCenter = 7,
    LowerRight = 8
};

}  // namespace engine
