#pragma once

#include <span>

#include "appframe/base_global_state_machine.h"
#include "appframe/base_ui_state_machine.h"
#include "appframe/state_handler.h"
#include "appframe/ui_state.h"

namespace Quoriel::Application::Controllers {

// The game flow: Menu (waits for the tap to start) → Game (the level runs) → Finish (won or
// lost) → Menu. Leaving Finish resets the scene inside its exit notification, and every
// post-reset re-enters Menu. Tutorial is registered but nothing enters it.
class GlobalStateMachine : public BaseGlobalStateMachine {
    FLOSS_OBJECT(GlobalStateMachine, BaseGlobalStateMachine,
                 "Quoriel.Application.Controllers.GlobalStateMachine")

public:
    class Menu : public GlobalState {
        FLOSS_OBJECT(Menu, GlobalState, "Quoriel.Application.Controllers.GlobalStateMachine.Menu")
    };
    class Game : public GlobalState {
        FLOSS_OBJECT(Game, GlobalState, "Quoriel.Application.Controllers.GlobalStateMachine.Game")
    };
    // Its exit runs the exit callbacks, then the reset sequence.
    class Finish : public GlobalState {
        FLOSS_OBJECT(Finish, GlobalState,
                     "Quoriel.Application.Controllers.GlobalStateMachine.Finish")

    public:
        void OnExit(State* nextState) override;
    };
    class Tutorial : public GlobalState {
        FLOSS_OBJECT(Tutorial, GlobalState,
                     "Quoriel.Application.Controllers.GlobalStateMachine.Tutorial")
    };

    static std::span<const StateClass> NestedStates() {
        return StateClasses<Menu, Game, Finish, Tutorial>();
    }

    ~GlobalStateMachine() override;

    // Menu becomes current with no previous state.
    virtual void OnPostReset();

    static bool IsGameState();
    static bool IsMenuState();
    static bool IsFinishState();

protected:
    // The base subscriptions, then post-reset.
    void Subscribe() override;

private:
    bool postResetSubscribed_ = false;
};

// Follows the global machine with the screen of the same name. The finish screen's state closes
// by going back to the menu of the game flow instead of the previous screen.
class UIStateMachine : public BaseUIStateMachine {
    FLOSS_OBJECT(UIStateMachine, BaseUIStateMachine,
                 "Quoriel.Application.Controllers.UIStateMachine")

public:
    class Finish : public UIState {
        FLOSS_OBJECT(Finish, UIState, "Quoriel.Application.Controllers.UIStateMachine.Finish")

    public:
        void CloseState() override;
    };

    ~UIStateMachine() override;

    void GlobalStateMenuEnter();
    void GlobalStateGameEnter();
    void GlobalStateFinishEnter();
    void GlobalStateMenuExit() {}
    void GlobalStateGameExit() {}
    void GlobalStateFinishExit() {}
    void GlobalStateMenuUpdate() {}
    void GlobalStateGameUpdate() {}
    void GlobalStateFinishUpdate() {}

    static std::span<const Attributes::StateHandler> StateHandlers();

protected:
    // The construction, then the binding of its own global-state handlers.
    void Construct() override;
    const UIStateRegistry& GetStateRegistry() const override;

private:
    bool handlersBound_ = false;
};

// Makes the global machine and then the UI machine, once per run (after the code has loaded,
// before any scene). The machines live until DestroyStateMachines.
void CreateStateMachines();
// For tests that start the game more than once in a process.
void DestroyStateMachines();

}  // namespace Quoriel::Application::Controllers
