/*
 * Each notification only runs its callback list, so an override that skips the base call silences
 * those callbacks.
 */
#include "appframe/state.h"

namespace Quoriel {

void State::OnEnter(State* /*previousState*/) {
    enter.Run();
}

void State::OnExit(State* /*nextState*/) {
    exit.Run();
}

void State::Update() {
    update.Run();
}

void State::LateUpdate() {
    lateUpdate.Run();
}

void State::FixedUpdate() {
    fixedUpdate.Run();
}

}  // namespace Quoriel
