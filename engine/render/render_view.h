#pragma once

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

namespace engine {

class Camera;

// One camera's view as the renderers see it while the frame is drawn.
struct RenderView {
    const Camera* camera = nullptr;
    glm::mat4 view{1.0f};        // world to camera (left-handed, looking along +Z)
    glm::mat4 projection{1.0f};  // camera to clip space
    glm::mat4 viewProjection{1.0f};
    glm::vec3 position{0.0f};
    glm::vec3 forward{0.0f, 0.0f, 1.0f};
    glm::vec3 right{1.0f, 0.0f, 0.0f};
    glm::vec3 up{0.0f, 1.0f, 0.0f};
    bool orthographic = false;
    int pixelWidth = 0;
    int pixelHeight = 0;
};

}  // namespace engine
