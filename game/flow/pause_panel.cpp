/*
 * Freezes and restores the game's time around a paused level, and opens and closes the popup that
 * stands for it. The button handlers go through free functions, which read the popup stack afresh
 * instead of keeping a paused flag. Entering the UI state stops time; leaving it sets the target
 * scale again.
 */
#include "game/flow/pause_panel.h"

#include <algorithm>

#include "appframe/base_ui_state_machine.h"
#include "appframe/events.h"
#include "engine/core/time.h"
#include "framework/device/times.h"
#include "game/flow/settings_panel.h"
#include "game/flow/state_machines.h"

namespace Quoriel::Application {

namespace Controllers {

void Pause::OnEnter(State* previousState) {
    UIState::OnEnter(previousState);
    engine::Time::SetTimeScale(0.0f);
}

void Pause::OnExit(State* nextState) {
    UIState::OnExit(nextState);
    engine::Time::SetTimeScale(Times::targetTimeScale);
}

}  // namespace Controllers

namespace Panels {

void Pause::OnObjectCreated() {
    Panel::OnObjectCreated();
    OnClick<Pause>(*this, "resume", &Pause::OnResumePressed);
    OnClick<Pause>(*this, "settings", &Pause::OnSettingsPressed);
    OnClick<Pause>(*this, "quit", &Pause::OnQuitPressed);
}

void Pause::OnResumePressed() {
    ResumeLevel();
}

void Pause::OnSettingsPressed() {
    OpenSettings();
}

void Pause::OnQuitPressed() {
    if (!IsLevelPaused()) {
        return;
    }
    // The reset hides the level's panels, the post-reset enters the menu, whose screen change
    // closes the popups and so gives the time back.
    Events::RequestReset();
}

bool IsLevelPaused() {
    const std::vector<UIState*>& open = BaseUIStateMachine::GetInstance().GetPopupsStack();
    const std::string& pause = Popups::Pause::StaticType().SimpleName();
    // Looks through the whole stack, not just its top, so a pause with the settings over it still
    // counts.
    return std::any_of(open.begin(), open.end(),
                       [&pause](const UIState* state) { return state->name == pause; });
}

bool PauseLevel() {
    // Refusing while a pause is open keeps a second one off the stack.
    if (!Controllers::GlobalStateMachine::IsGameState() || IsLevelPaused()) {
        return false;
    }
    BaseUIStateMachine::GetInstance().ShowPopup<Popups::Pause>();
    return true;
}

bool ResumeLevel() {
    if (!IsLevelPaused()) {
        return false;
    }
    BaseUIStateMachine& ui = BaseUIStateMachine::GetInstance();
    while (!ui.GetPopupsStack().empty()) {
        // Read before the close, which changes the top. With the settings over the pause, the
        // first pass closes them, the second closes the pause and stops; popups under it stay
        // open.
        const bool last = ui.IsPopupOnTop<Popups::Pause>();
        ui.CloseCurrentPopup();
        if (last) {
            break;
        }
    }
    return true;
}

}  // namespace Panels

}  // namespace Quoriel::Application
