#pragma once

#include "appframe/connection.h"
#include "appframe/events.h"

namespace Quoriel::Application::Managers::detail {

// The game plays no audio of its own: the music and the sound managers both only listen to the
// music events.
inline void ListenToMusicEvents(StaticConnections& connections) {
    using Quoriel::Events;
    for (auto* event : {&Events::MusicEnabled, &Events::MusicDisabled, &Events::MusicPaused,
                        &Events::MusicResumed, &Events::MusicStopped}) {
        connections += event->Connect([] {});
    }
}

}  // namespace Quoriel::Application::Managers::detail
