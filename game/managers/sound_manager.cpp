/*
 * Connects the music events to handlers that do nothing; the flag stops a second connection.
 */
#include "game/managers/sound_manager.h"

#include "game/managers/music_events.h"

namespace Quoriel::Application::Managers {

void SoundManager::Initialize() {
    if (initialized_) {
        return;
    }
    initialized_ = true;
    detail::ListenToMusicEvents(connections_);
}

}  // namespace Quoriel::Application::Managers
