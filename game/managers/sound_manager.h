#pragma once

#include "appframe/connection.h"

namespace Quoriel::Application::Managers {

// The game plays no sounds of its own: this follows the music events and does nothing more.
class SoundManager {
public:
    static void Initialize();

private:
    static inline bool initialized_ = false;
    static inline StaticConnections connections_;
};

}  // namespace Quoriel::Application::Managers
