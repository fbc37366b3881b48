/*
 * Expands the event list macro a second time, into a table of members that follows the
 * declarations on its own, and hands that table to the registry under one name.
 */
#include "game/events.h"

#include "game/settings/scheme.h"

template class Quoriel::Event<const Quoriel::Application::Settings::Scheme*>;

namespace Quoriel::Application {

namespace {

#define QUORIEL_GAME_MEMBER(member, ...) QUORIEL_EVENT_MEMBER(Events, member),
const EventMember gameMembers[] = {QUORIEL_GAME_EVENTS(QUORIEL_GAME_MEMBER)};
#undef QUORIEL_GAME_MEMBER

}  // namespace

std::span<const EventMember> Events::Members() {
    return gameMembers;
}

void Events::Register() {
    AddMembers({"Quoriel.Application.Events", gameMembers});
}

}  // namespace Quoriel::Application
