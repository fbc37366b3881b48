/*
 * Keeps one current screen state and a stack of popups over it, and announces each change of them
 * by name to listeners. The machine first fills its states from a registry of types, giving
 * screens and popups a plain UIState unless a subclass of the same name takes its place. Later
 * calls name a screen or popup by its type, whose simple name is the key into those states. The
 * stack holds bare pointers into the states the machine keeps, so a state must not be replaced
 * while its popup is open.
 */
#include "appframe/base_ui_state_machine.h"

namespace Quoriel {

UIStateRegistry& UIStateRegistry::Application() {
    // Built on the first call, so code that runs during static initialisation can already use it.
    static UIStateRegistry registry;
    return registry;
}

BaseUIStateMachine::~BaseUIStateMachine() {
    // A refused second machine also comes through here, and must leave the first one's
    // registration alone.
    if (instance == this) {
        instance = nullptr;
    }
}

BaseUIStateMachine& BaseUIStateMachine::GetInstance() {
    if (instance == nullptr) {
        throw Exception("There is no ui state machine.");
    }
    return *instance;
}

void BaseUIStateMachine::Construct() {
    StateMachine::Construct();
    // A refused machine is destroyed by its maker, which also takes back its subscriptions.
    if (instance != nullptr) {
        throw Exception("There is could be just one ui state machine.");
    }
    instance = this;
}

void BaseUIStateMachine::Subscribe() {
    StateMachine::Subscribe();
    update_ = Events::Update.Connect({this, &BaseUIStateMachine::Update});
}

void BaseUIStateMachine::CollectStates() {
    const engine::Type& uiState = UIState::StaticType();
    std::vector<const engine::Type*> noted;
    for (const UIStateRegistry::Entry& entry : GetStateRegistry().Entries()) {
        const engine::Type& type = *entry.type;
        if (type.IsAbstract()) {
            continue;
        }
        // Screens and popups register at once under their simple name; UIState subclasses wait in
        // noted, whatever their place in the registry.
        switch (entry.kind) {
            case UIStateRegistry::Kind::Screen:
            case UIStateRegistry::Kind::Popup: {
                const std::string& stateName = type.SimpleName();
                (entry.kind == UIStateRegistry::Kind::Screen ? screenNames : popupNames)
                    .push_back(stateName);
                auto state = std::make_unique<UIState>();
                state->SetName(stateName);
                state->SetStateMachine(this);
                RegisterState(stateName, std::move(state));
                break;
            }
            case UIStateRegistry::Kind::State:
                // UIState itself is passed over, since it is the plain state already made for
                // screens and popups.
                if (&type != &uiState && type.IsDerivedFrom(uiState)) {
                    noted.push_back(&type);
                }
                break;
        }
    }
    // After the scan, so that a UIState subclass named like a screen replaces its plain state.
    for (const engine::Type* type : noted) {
        std::unique_ptr<UIState> state = CreateState(*type);
        state->SetName(type->SimpleName());
        state->SetStateMachine(this);
        OverrideState(std::move(state));
    }
}

void BaseUIStateMachine::Announce(Announcement& announcement, const std::string& popupName) {
    // Copies: a callback may change the machine, and the names it was given must not change.
    const std::string screen = currentStateName;
    const std::string popup = popupName;
    announcement.Run(screen, popup);
}

void BaseUIStateMachine::ChangeScreen(const engine::Type& screenClass) {
    CloseAllPopups();
    SwitchToState(screenClass.SimpleName());
    Announce(stateChanging, noPopup);
}

void BaseUIStateMachine::ChangeScreen(const engine::Type& screenClass,
                                      const engine::Type& popupClass) {
    // Nothing is announced here: ShowPopup does it once, with the new screen and the popup
    // together.
    CloseAllPopups();
    SwitchToState(screenClass.SimpleName());
    ShowPopup(popupClass);
}

void BaseUIStateMachine::ChangeState(const engine::Type& stateClass) {
    // Unlike ChangeScreen, the switch comes first, so open popups get their OnExit after it.
    SwitchToState(stateClass.SimpleName());
    CloseAllPopups();
    Announce(stateChanging, noPopup);
}

void BaseUIStateMachine::ShowPopup(const engine::Type& popupClass) {
    // Looked up before anything is announced or pushed.
    UIState& popup = GetState(popupClass.SimpleName());
    // The state the popup covers: with popup A open, showing B gives B.OnEnter(A); with none open,
    // it gets the current state.
    UIState* previous = popupsStack.empty() ? currentState : popupsStack.back();
    Announce(stateChanging, popupClass.SimpleName());
    popupsStack.push_back(&popup);
    popup.OnEnter(previous);
}

bool BaseUIStateMachine::IsPopupOnTop(const engine::Type& popupClass) const {
    return !popupsStack.empty() && popupsStack.back()->name == popupClass.SimpleName();
}

void BaseUIStateMachine::CloseCurrentPopup() {
    if (popupsStack.empty()) {
        return;
    }
    UIState* popup = popupsStack.back();
    // Popped before the callbacks, so they already see the popup beneath as the top.
    popupsStack.pop_back();
    UIState* next = popupsStack.empty() ? nullptr : popupsStack.back();
    Announce(stateUpdated, next != nullptr ? next->name : std::string(noPopup));
    popup->OnExit(next);
}

void BaseUIStateMachine::CloseAllPopups() {
    if (popupsStack.empty()) {
        return;
    }
    // Exit callbacks may open or close popups; the ones open now are the ones closed.
    const std::vector<UIState*> open = popupsStack;
    // Topmost first: with A below B, B exits and then A, both given null because no popup is
    // uncovered.
    for (auto popup = open.rbegin(); popup != open.rend(); ++popup) {
        (*popup)->OnExit(nullptr);
    }
    popupsStack.clear();
}

void BaseUIStateMachine::CloseScreen() {
    CloseAllPopups();
    // After a reset there is no screen to close until the next screen change.
    if (currentState != nullptr) {
        currentState->CloseState();
    }
}

void BaseUIStateMachine::BackToPreviousScreen() {
    CloseScreen();
    Announce(stateChanging, noPopup);
}

void BaseUIStateMachine::OverrideState(std::unique_ptr<UIState> state) {
    // The key is the type's simple name, not the name set on the state, and is read before the
    // move empties the pointer.
    const std::string stateName = state->GetType().SimpleName();
    ReplaceState(stateName, std::move(state));
}

UIState& BaseUIStateMachine::StateToLink(const std::string& name) {
    const auto found = states.find(name);
    if (found == states.end()) {
        throw Exception("Link is impossible. There is no state " + name);
    }
    return *found->second;
}

}  // namespace Quoriel
