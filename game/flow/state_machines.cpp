/*
 * Runs the game flow and makes the UI follow it. When the global machine enters Menu, Game or
 * Finish, a bound handler switches the UI machine to the matching screen; the exit and update
 * handlers are bound but empty. Closing the finish state goes the other way: it moves the global
 * machine to Menu, leaving Finish requests a reset, and the post-reset event starts Menu afresh.
 * Each machine keeps a flag for its own binding, so its destructor undoes only what was done.
 */
#include "game/flow/state_machines.h"

#include <memory>

#include "appframe/events.h"
#include "appframe/subscribe_to_state_attribute.h"
#include "game/flow/pause_panel.h"
#include "game/flow/screens.h"
#include "game/flow/settings_panel.h"
#include "game/flow/shop.h"

namespace Quoriel::Application::Controllers {

void GlobalStateMachine::Finish::OnExit(State* nextState) {
    GlobalState::OnExit(nextState);
    Events::RequestReset();
}

GlobalStateMachine::~GlobalStateMachine() {
    // A machine destroyed before Subscribe ran has no handler to remove.
    if (postResetSubscribed_) {
        Events::PostReset -= {this, &GlobalStateMachine::OnPostReset};
    }
}

void GlobalStateMachine::Subscribe() {
    BaseGlobalStateMachine::Subscribe();
    postResetSubscribed_ = true;
    Events::PostReset += {this, &GlobalStateMachine::OnPostReset};
}

void GlobalStateMachine::OnPostReset() {
    Init<Menu>();
}

bool GlobalStateMachine::IsGameState() {
    return GetInstance().IsState<Game>();
}

bool GlobalStateMachine::IsMenuState() {
    return GetInstance().IsState<Menu>();
}

bool GlobalStateMachine::IsFinishState() {
    return GetInstance().IsState<Finish>();
}

void UIStateMachine::Finish::CloseState() {
    // Changes the global machine and not the screen, so the reset in Finish's exit runs and the
    // menu screen arrives through GlobalStateMenuEnter.
    BaseGlobalStateMachine::GetInstance().ChangeState<GlobalStateMachine::Menu>();
}

UIStateMachine::~UIStateMachine() {
    if (handlersBound_) {
        Attributes::SubscribeToGlobalStateAttribute::Unsubscribe(*this);
    }
}

void UIStateMachine::Construct() {
    BaseUIStateMachine::Construct();
    Attributes::SubscribeToGlobalStateAttribute::Subscribe(*this);
    handlersBound_ = true;
}

const UIStateRegistry& UIStateMachine::GetStateRegistry() const {
    // Built once, on the first call, and shared from then on; the returned reference stays good
    // for later callers.
    static const UIStateRegistry registry = [] {
        UIStateRegistry r;
        r.AddScreen<Screens::Finish>();
        r.AddScreen<Screens::Game>();
        r.AddScreen<Screens::Menu>();
        r.AddScreen<Screens::Preloader>();
        r.AddScreen<Screens::Screen>();
        r.AddPopup<Popups::Popup>();
        r.AddPopup<Popups::Pause>();
        r.AddPopup<Popups::Settings>();
        r.AddPopup<Popups::Shop>();
        r.AddState<UIStateMachine::Finish>();
        r.AddState<Pause>();
        return r;
    }();
    return registry;
}

void UIStateMachine::GlobalStateMenuEnter() {
    ChangeScreen<Screens::Menu>();
}

void UIStateMachine::GlobalStateGameEnter() {
    ChangeScreen<Screens::Game>();
}

void UIStateMachine::GlobalStateFinishEnter() {
    ChangeScreen<Screens::Finish>();
}

std::span<const Attributes::StateHandler> UIStateMachine::StateHandlers() {
    // Static, so the returned span stays valid after the call. A handler has to be listed here as
    // well as declared.
    static constexpr Attributes::StateHandler handlers[] = {
        FLOSS_GLOBAL_STATE_HANDLER(UIStateMachine, GlobalStateMenuEnter),
        FLOSS_GLOBAL_STATE_HANDLER(UIStateMachine, GlobalStateGameEnter),
        FLOSS_GLOBAL_STATE_HANDLER(UIStateMachine, GlobalStateFinishEnter),
        FLOSS_GLOBAL_STATE_HANDLER(UIStateMachine, GlobalStateMenuExit),
        FLOSS_GLOBAL_STATE_HANDLER(UIStateMachine, GlobalStateGameExit),
        FLOSS_GLOBAL_STATE_HANDLER(UIStateMachine, GlobalStateFinishExit),
        FLOSS_GLOBAL_STATE_HANDLER(UIStateMachine, GlobalStateMenuUpdate),
        FLOSS_GLOBAL_STATE_HANDLER(UIStateMachine, GlobalStateGameUpdate),
        FLOSS_GLOBAL_STATE_HANDLER(UIStateMachine, GlobalStateFinishUpdate),
    };
    return handlers;
}

namespace {
std::unique_ptr<GlobalStateMachine>& GlobalMachine() {
    // Created empty on first use, which avoids depending on the order in which globals are
    // initialised.
    static std::unique_ptr<GlobalStateMachine> machine;
    return machine;
}
std::unique_ptr<UIStateMachine>& UIMachine() {
    static std::unique_ptr<UIStateMachine> machine;
    return machine;
}
}  // namespace

void CreateStateMachines() {
    GlobalMachine() = MakeStateMachine<GlobalStateMachine>();
    UIMachine() = MakeStateMachine<UIStateMachine>();
}

void DestroyStateMachines() {
    // The reverse of creation: the UI machine's destructor unsubscribes from the global states, so
    // it goes while the global machine still exists.
    UIMachine().reset();
    GlobalMachine().reset();
}

}  // namespace Quoriel::Application::Controllers
