#pragma once

#include "entities/text.h"

namespace Quoriel::Managers {

// The main and the UI camera entities, once the scene manager made them; null once destroyed.
class CameraManager {
public:
    static inline engine::Weak<Entities::Camera> camera{};
    static inline engine::Weak<Entities::Camera> ui{};
};

}  // namespace Quoriel::Managers
