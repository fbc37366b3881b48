#pragma once

#include "appframe/connection.h"
#include "appframe/director.h"
#include "appframe/presentation.h"
#include "entities/text.h"

namespace Quoriel::Application::Screens {

// Base of the game's screens; itself the plain screen state "Screen".
class Screen : public Quoriel::Screens::Screen {
    FLOSS_OBJECT(Screen, Quoriel::Screens::Screen, "Quoriel.Application.Screens.Screen")
};

// Shown from the first frame while the boot runs: making it starts the boot, each step moves
// the progress bar, and it fades out once the application has started.
class Preloader : public Screen {
    FLOSS_OBJECT(Preloader, Screen, "Quoriel.Application.Screens.Preloader")

public:
    engine::Weak<Quoriel::Entities::Node> foreground;  // the progress bar
    engine::Weak<Quoriel::Entities::Text>
        description;  // the name of the step (developer mode only)

    // Also told of every boot step, after the bar (the headless run prints them).
    static void SetStepObserver(Directors::InitStepDelegate observer) {
        stepObserver = std::move(observer);
    }

    void OnObjectCreated() override;
    void Subscribe() override;
    void Unsubscribe() override;
    void OnDestroyed() override;
    virtual void OnApplicationStarted();
    void OnStartHiding() override;
    bool IsDisposeOnStartNeeded() const override { return false; }
    bool IsHideOnResetNeeded() const override { return false; }
    void VisitFields(engine::FieldVisitor& v) override;

private:
    void OnStep(float progress, const std::string& name);

    static inline Directors::InitStepDelegate stepObserver{};
    Connection applicationStarted_;
};

class Menu : public Screen {
    FLOSS_OBJECT(Menu, Screen, "Quoriel.Application.Screens.Menu")
};

class Game : public Screen {
    FLOSS_OBJECT(Game, Screen, "Quoriel.Application.Screens.Game")
};

// The screen after a level. The tap that goes on is the touch control's, which sees through it:
// a button of its own would answer the same tap a second time.
class Finish : public Screen {
    FLOSS_OBJECT(Finish, Screen, "Quoriel.Application.Screens.Finish")
};

}  // namespace Quoriel::Application::Screens

namespace Quoriel::Application::Popups {

// The game's popup base; no popup is opened in this game.
class Popup : public Quoriel::Popups::Popup {
    FLOSS_OBJECT(Popup, Quoriel::Popups::Popup, "Quoriel.Application.Popups.Popup")
};

}  // namespace Quoriel::Application::Popups
