/*
 * Builds the table of game events by expanding the header's list, so the table keeps that list's
 * order; Members and Register both hand out this one table.
 */
#include "game/events.h"

#include "game/settings/scheme.h"

template class Quoriel::Event<const Quoriel::Application::Settings::Scheme*>;

namespace Quoriel::Application {

namespace {

#define FLOSS_GAME_MEMBER(member, ...) FLOSS_EVENT_MEMBER(Events, member),
const EventMember gameMembers[] = {FLOSS_GAME_EVENTS(FLOSS_GAME_MEMBER)};
#undef FLOSS_GAME_MEMBER

}  // namespace

std::span<const EventMember> Events::Members() {
    return gameMembers;
}

void Events::Register() {
    AddMembers({"Quoriel.Application.Events", gameMembers});
}

}  // namespace Quoriel::Application
