#pragma once

#include <span>

#include "appframe/global_state.h"
#include "appframe/state_class.h"
#include "appframe/state_machine.h"

namespace Quoriel {

// The one game-flow machine. The bus's Update event reaches its current state's per-frame
// notification. Made once with MakeStateMachine; a second one is an error.
class BaseGlobalStateMachine : public StateMachine<GlobalState> {
    FLOSS_OBJECT(BaseGlobalStateMachine, StateMachine<GlobalState>,
                 "Quoriel.BaseGlobalStateMachine")

public:
    // Placeholders of the flow's states; abstract, so never registered.
    class BaseMenu : public GlobalState {
        FLOSS_OBJECT(BaseMenu, GlobalState, "Quoriel.BaseGlobalStateMachine.BaseMenu")

    protected:
        BaseMenu() = default;
    };
    class BaseGame : public GlobalState {
        FLOSS_OBJECT(BaseGame, GlobalState, "Quoriel.BaseGlobalStateMachine.BaseGame")

    protected:
        BaseGame() = default;
    };
    class BaseFinish : public GlobalState {
        FLOSS_OBJECT(BaseFinish, GlobalState, "Quoriel.BaseGlobalStateMachine.BaseFinish")

    protected:
        BaseFinish() = default;
    };

    static std::span<const StateClass> NestedStates() {
        return StateClasses<BaseMenu, BaseGame, BaseFinish>();
    }

    ~BaseGlobalStateMachine() override;

    // The machine; an error when none exists.
    static BaseGlobalStateMachine& GetInstance();

protected:
    BaseGlobalStateMachine() = default;

    // The construction, then the single-instance check.
    void Construct() override;
    // Pre-reset, then Update → Update().
    void Subscribe() override;

    static inline BaseGlobalStateMachine* instance = nullptr;

private:
    Connection update_;
};

}  // namespace Quoriel
