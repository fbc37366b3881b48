#pragma once

#include <memory>
#include <string>
#include <vector>

#include "appframe/snapshot_callback_list.h"
#include "appframe/state_machine.h"
#include "appframe/ui_state.h"
#include "appframe/ui_state_registry.h"

namespace Quoriel {

// The one UI machine: the current screen and a stack of open popups. It announces to the panels
// which screen and popup are showing (the popup name is "null" when none is). The bus's Update
// event reaches its current state. Made once with MakeStateMachine; a second one is an error.
class BaseUIStateMachine : public StateMachine<UIState> {
    FLOSS_OBJECT(BaseUIStateMachine, StateMachine<UIState>, "Quoriel.BaseUIStateMachine")

public:
    // The popup name announced when no popup is showing.
    static constexpr const char* noPopup = "null";

    // (screen name, popup name)
    using Announcement = SnapshotCallbackList<const std::string&, const std::string&>;

    // A screen change or a popup opening is under way.
    Announcement stateChanging;
    // A popup has been closed.
    Announcement stateUpdated;

    BaseUIStateMachine() = default;
    ~BaseUIStateMachine() override;

    // The machine; an error when none exists.
    static BaseUIStateMachine& GetInstance();

    std::vector<std::string> GetScreenNames() const { return screenNames; }
    std::vector<std::string> GetPopupNames() const { return popupNames; }
    // The open popups, the newest last.
    const std::vector<UIState*>& GetPopupsStack() const { return popupsStack; }
    // Whether the newest open popup is the state of the class P or `popupClass` (by its simple
    // name); a popup open below another is not.
    template <class P>
    bool IsPopupOnTop() const {
        return IsPopupOnTop(P::StaticType());
    }
    bool IsPopupOnTop(const engine::Type& popupClass) const;

    // Closes the popups, then switches (recording, both notifications) and announces
    // (screen, "null").
    template <class S>
    void ChangeScreen() {
        ChangeScreen(S::StaticType());
    }
    // Closes the popups, switches to S, then shows the popup P.
    template <class S, class P>
    void ChangeScreen() {
        ChangeScreen(S::StaticType(), P::StaticType());
    }
    void ChangeScreen(const engine::Type& screenClass);
    void ChangeScreen(const engine::Type& screenClass, const engine::Type& popupClass);

    using StateMachine::ChangeState;
    // Switches (recording, both notifications), then closes the popups and announces
    // (screen, "null"): the popups close after the switch here, before it in ChangeScreen.
    void ChangeState(const engine::Type& stateClass) override;

    template <class P>
    void ShowPopup() {
        ShowPopup(P::StaticType());
    }
    void ShowPopup(const engine::Type& popupClass);
    // Closes the newest popup, announcing the screen and the popup below it.
    void CloseCurrentPopup();
    // Notifies every open popup of its exit, newest first, and empties the stack; announces
    // nothing.
    void CloseAllPopups();
    // Closes the popups, then asks the current state to close.
    void CloseScreen();
    void BackToPreviousScreen();

    // Puts `state` under its class's simple name, replacing a state of that name.
    void OverrideState(std::unique_ptr<UIState> state);

    // Links a screen or popup to the state of its class's simple name: entering the state shows
    // the presentation, leaving it hides it.
    template <class P>
    void LinkToState(P& presentation);

protected:
    // The construction, then the single-instance check.
    void Construct() override;
    // Pre-reset, then Update → Update().
    void Subscribe() override;
    // States from the registry instead of nested classes.
    void CollectStates() override;
    virtual const UIStateRegistry& GetStateRegistry() const {
        return UIStateRegistry::Application();
    }

    UIState& StateToLink(const std::string& name);
    void Announce(Announcement& announcement, const std::string& popupName);

    std::vector<std::string> popupNames;
    std::vector<UIState*> popupsStack;
    std::vector<std::string> screenNames;
    static inline BaseUIStateMachine* instance = nullptr;

private:
    Connection update_;
};

template <class P>
void BaseUIStateMachine::LinkToState(P& presentation) {
    UIState& state = StateToLink(presentation.GetType().SimpleName());
    state.enter.Add({&presentation, static_cast<void (P::*)()>(&P::Show)});
    state.exit.Add({&presentation, static_cast<void (P::*)()>(&P::Hide)});
    state.screen = &presentation;
}

}  // namespace Quoriel
