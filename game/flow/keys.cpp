#include "game/flow/keys.h"

#include "appframe/base_ui_state_machine.h"
#include "engine/input/input.h"
#include "framework/managers/canvas_manager.h"
#include "game/flow/panels.h"
#include "game/flow/pause_panel.h"
#include "game/flow/settings_panel.h"
#include "game/flow/state_machines.h"

namespace Quoriel::Application::Controllers {

void Keys::OnFrame() {
    Node::OnFrame();
    if (engine::Input::GetKeyDown(engine::Key::Escape) ||
        engine::Input::GetKeyDown(engine::Key::Back)) {
        OnBackPressed();
    }
    if (engine::Input::GetKeyDown(engine::Key::Space)) {
        OnSpacePressed();
    }
}

void Keys::OnBackPressed() {
    BaseUIStateMachine& ui = BaseUIStateMachine::GetInstance();
    if (ui.IsPopupOnTop<Popups::Settings>()) {
        ui.CloseCurrentPopup();  // back to the pause or the menu under it
    } else if (!Panels::ResumeLevel()) {
        Panels::PauseLevel();
    }
}

void Keys::OnSpacePressed() {
    if (!GlobalStateMachine::IsMenuState() ||
        !BaseUIStateMachine::GetInstance().GetPopupsStack().empty()) {
        return;
    }
    auto* canvas = Quoriel::Managers::CanvasManager::canvas.Get();
    auto* tap = canvas ? canvas->Owner().GetComponentInChildren<Panels::TapToStart>() : nullptr;
    // Only a tap to start on show takes a press (the one a finger would press).
    if (tap != nullptr && tap->IsCreated() && !tap->IsHideAnimationRunning() &&
        !tap->IsContentLocked()) {
        tap->OnButtonPressed();
    }
}

}  // namespace Quoriel::Application::Controllers
