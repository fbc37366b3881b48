#pragma once

#include <span>

#include <glm/vec2.hpp>

#include "appframe/events.h"

namespace Quoriel::Application::Settings {
class Scheme;
}

// Instantiated in events.cpp, where the scheme is complete, so that this header needs only its
// declaration.
extern template class Quoriel::Event<const Quoriel::Application::Settings::Scheme*>;

// The game's events in declaration order, after the framework's.
#define FLOSS_GAME_EVENTS(X)                                                  \
    X(PointerDown)                                                            \
    X(PointerUp)                                                              \
    X(PointerMove, glm::vec2)                                                 \
    X(CurrencyChanged)                                                        \
    X(GameShowed)                                                             \
    X(GameHidden)                                                             \
    X(DebugLevelSucceedRequested)                                             \
    X(DebugLevelLoseRequested)                                                \
    X(PlayerSpawned)                                                          \
    X(PlayerFinished)                                                         \
    X(PlayerReachedFinishLine)                                                \
    X(PlayerLosed)                                                            \
    X(PlayerGrounded)                                                         \
    X(PlayerFlew)                                                             \
    X(SettingsChanged)                                                        \
    X(SchemeSettingsChanged, const ::Quoriel::Application::Settings::Scheme*) \
    X(CandyLayerAdded, int)                                                   \
    X(ToppingStuck)                                                           \
    X(SkinChanged)

namespace Quoriel::Application {

// The game's registry: only adds members to the framework's.
class Events : public Quoriel::Events {
public:
    FLOSS_GAME_EVENTS(FLOSS_DECLARE_EVENT)

    // The game's members, in declaration order.
    static std::span<const EventMember> Members();

    // Adds the game's members to the registry build. Called at start-up, before the events are
    // first used; calling it again does nothing.
    static void Register();
};

}  // namespace Quoriel::Application
