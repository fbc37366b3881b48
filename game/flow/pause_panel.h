#pragma once

#include "appframe/presentation.h"
#include "appframe/ui_state.h"
#include "game/flow/panels.h"
#include "game/flow/screens.h"

namespace Quoriel::Application::Popups {

// The popup state of a paused level.
class Pause : public Popup {
    FLOSS_OBJECT(Pause, Popup, "Quoriel.Application.Popups.Pause")
};

}  // namespace Quoriel::Application::Popups

namespace Quoriel::Application::Controllers {

// The paused level's UI state: the game's time stands still from its opening until it closes,
// the settings opened over it included.
class Pause : public UIState {
    FLOSS_OBJECT(Pause, UIState, "Quoriel.Application.Controllers.Pause")

public:
    void OnEnter(State* previousState) override;
    void OnExit(State* nextState) override;
};

}  // namespace Quoriel::Application::Controllers

namespace Quoriel::Application::Panels {

// Shown while the level is paused: resume, the settings over it, or quit to the menu (the level
// starts again from its beginning).
class Pause : public Panel {
    FLOSS_OBJECT(Pause, Panel, "Quoriel.Application.Panels.Pause")

public:
    void OnObjectCreated() override;
    virtual void OnResumePressed();
    virtual void OnSettingsPressed();
    virtual void OnQuitPressed();
};

// Opens the pause over a level in play; nothing otherwise. True when it opened.
bool PauseLevel();
// Closes the pause (and the settings over it); true when the level was paused.
bool ResumeLevel();
// Whether the pause is open, under the settings or not.
bool IsLevelPaused();

}  // namespace Quoriel::Application::Panels
