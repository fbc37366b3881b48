/*
 * Runs the boot behind the preloader screen. Creating the screen starts the director, whose steps
 * come back through a callback that moves the bar, names the step and tells the observer. The
 * application-started event then hides the screen.
 */
#include "game/flow/screens.h"

#include "appframe/base_ui_state_machine.h"
#include "appframe/events.h"
#include "game/flow/develop.h"

namespace Quoriel::Application::Screens {

void Preloader::VisitFields(engine::FieldVisitor& v) {
    Super::VisitFields(v);
    engine::Field(v, "foreground", foreground);
    engine::Field(v, "description", description);
}

void Preloader::OnObjectCreated() {
    Screen::OnObjectCreated();
    // Held weakly, so a step that arrives after the screen is gone is dropped instead of reaching
    // a dead object.
    engine::Weak<Preloader> self(this);
    Directors::Director::Initialize([self](float progress, const std::string& name) {
        if (Preloader* preloader = self.Get()) {
            preloader->OnStep(progress, name);
        }
    });
    if (!IsDevelopModeEnabled()) {
        if (Quoriel::Entities::Text* text = description.Get()) {
            text->Deactivate();
        }
    }
}

void Preloader::OnStep(float progress, const std::string& name) {
    if (Quoriel::Entities::Node* bar = foreground.Get()) {
        bar->SetProgress(progress);
    }
    if (Quoriel::Entities::Text* text = description.Get()) {
        text->SetData(std::vector<std::string>{name});
    }
    if (stepObserver) {
        stepObserver(progress, name);
    }
}

void Preloader::Subscribe() {
    Screen::Subscribe();
    // Keeps a repeated Subscribe from connecting anew.
    if (!applicationStarted_.IsConnected()) {
        applicationStarted_ =
            Events::ApplicationStarted.Connect({this, &Preloader::OnApplicationStarted});
    }
}

void Preloader::Unsubscribe() {
    Screen::Unsubscribe();
    applicationStarted_.Disconnect();
}

void Preloader::OnDestroyed() {
    Screen::OnDestroyed();
    applicationStarted_.Disconnect();
}

void Preloader::OnApplicationStarted() {
    Hide();
}

void Preloader::OnStartHiding() {
    Screen::OnStartHiding();
    // Half the hiding time is a wait, the other half the fade: 0.6 s gives 0.3 s of delay, then
    // 0.3 s down to alpha 0.
    const float half = hidingAnimationTime * 0.5f;
    Sequence({Delay(half), Fade(half, 0.0f)});
}

}  // namespace Quoriel::Application::Screens
