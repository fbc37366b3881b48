#pragma once

#include <glm/vec3.hpp>
#include <span>
#include <vector>

#include "engine/core/color.h"

namespace engine {

// Segments in world space drawn for one frame over every base camera's world (thin, facing the
// camera, without depth test), for tools and components that show how they see the scene. What
// is added before the render step is drawn in it and then dropped; without a render step the
// list is dropped once it grows past kMaxLines, so nothing piles up.
class DebugLines {
public:
    struct Line {
        glm::vec3 start;
        glm::vec3 end;
        Color color;
    };

    static void DrawLine(const glm::vec3& start, const glm::vec3& end,
                         const Color& color = Color::White());
    // From `start` along `direction` (its length is the ray's).
    static void DrawRay(const glm::vec3& start, const glm::vec3& direction,
                        const Color& color = Color::White());

    static std::span<const Line> Lines();
    // The render step drops the frame's lines once it has drawn them.
    static void Clear();

    static constexpr size_t kMaxLines = 1 << 16;
    // Screen pixels across a line.
    static constexpr float kWidthPixels = 2.0f;
};

}  // namespace engine
