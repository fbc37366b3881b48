#pragma once

#include "appframe/state.h"

namespace Quoriel {

// A state of the game flow (menu, game, finish), held by the global state machine.
class GlobalState : public State {
    FLOSS_OBJECT(GlobalState, State, "Quoriel.GlobalState")

public:
    // Not called by the machine; for game states that know their successor.
    virtual void Next() {}
    void LogEnter(State* previousState) override;
    void LogExit(State* nextState) override;

protected:
    // Abstract: only the game's states are made.
    GlobalState() = default;
};

}  // namespace Quoriel
