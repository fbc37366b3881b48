#pragma once

namespace Quoriel::Application::Managers {

// The game plays no sounds of its own: this follows the music events and does nothing more.
class SoundManager {
public:
    static void Initialize();

private:
    static inline bool initialized_ = false;
};

}  // namespace Quoriel::Application::Managers
