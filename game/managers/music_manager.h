#pragma once

namespace Quoriel::Application::Managers {

// The game plays no music: this follows the music events and does nothing more.
class MusicManager {
public:
    static void Initialize();

private:
    static inline bool initialized_ = false;
};

}  // namespace Quoriel::Application::Managers
