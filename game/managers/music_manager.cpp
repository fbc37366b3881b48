/*
 * Connects the music events to handlers that do nothing, once, however often Initialize is called.
 */
#include "game/managers/music_manager.h"

#include "game/managers/music_events.h"

namespace Quoriel::Application::Managers {

void MusicManager::Initialize() {
    if (initialized_) {
        return;
    }
    initialized_ = true;
    detail::ListenToMusicEvents(connections_);
}

}  // namespace Quoriel::Application::Managers
