/*
 * Runs the game's panels: fading them in and out, filling them with level and currency data, and
 * turning presses into events or state changes. The base Panel handles the fade and pointer
 * blocking, and the others extend its show and hide steps. Panels that follow an event connect in
 * Subscribe and disconnect in both Unsubscribe and OnDestroyed, so the event does not call a
 * destroyed panel. The finish, debug and remote panels also test the level's result or developer
 * mode to decide whether they belong on screen.
 */
#include "game/flow/panels.h"

#include <algorithm>

#include "appframe/base_global_state_machine.h"
#include "appframe/exception.h"
#include "engine/assets/json.h"
#include "engine/tween/ease.h"
#include "engine/ui/pointer_router.h"
#include "game/events.h"
#include "game/flow/develop.h"
#include "game/flow/state_machines.h"
#include "game/managers/currency_manager.h"
#include "game/managers/levels_manager.h"

namespace Quoriel::Application::Panels {

using Managers::LevelsManager;

// The setter is handed to a tween, so it holds the panel weakly and does nothing once the panel is
// gone.
std::function<void(float)> Panel::FadeSetter() {
    return [self = engine::Weak<Panel>(this)](float fade) {
        if (Panel* panel = self.Get()) {
            panel->SetFade(fade);
        }
    };
}

void Panel::OnObjectCreated() {
    Quoriel::Panels::Panel::OnObjectCreated();
    canvasGroup = GetComponent<engine::CanvasGroup>();
    if (engine::CanvasGroup* group = canvasGroup.Get()) {
        // Remembers the group's own setting, because hiding switches blocking off and the next
        // showing has to restore it, not simply turn it on.
        blocksRaycasts_ = group->BlocksRaycasts();
    }
}

void Panel::OnStartShowing() {
    Quoriel::Panels::Panel::OnStartShowing();
    if (engine::CanvasGroup* group = canvasGroup.Get()) {
        group->SetBlocksRaycasts(blocksRaycasts_);
    }
    if (IsFadeAnimationAvailable()) {
        SetFade(0.0f);
        Sequence({Value(showingAnimationTime, 0.0f, 1.0f, FadeSetter())});
    }
}

void Panel::OnStartHiding() {
    Quoriel::Panels::Panel::OnStartHiding();
    if (engine::CanvasGroup* group = canvasGroup.Get()) {
        // Lets the pointer through as soon as hiding starts, not when the fade ends.
        group->SetBlocksRaycasts(false);
    }
    if (IsFadeAnimationAvailable()) {
        // Starts from the present fade: a panel hidden while only 0.4 visible fades from 0.4
        // instead of jumping to 1.
        Sequence({Value(hidingAnimationTime, GetFade(), 0.0f, FadeSetter())});
    }
}

void Currency::VisitFields(engine::FieldVisitor& v) {
    Super::VisitFields(v);
    engine::Field(v, "currencyText", currencyText);
}

void Currency::Subscribe() {
    Panel::Subscribe();
    // Subscribing twice keeps the one connection, so a change is not handled twice.
    if (!currencyChanged_.IsConnected()) {
        currencyChanged_ = Events::CurrencyChanged.Connect({this, &Currency::OnCurrencyChanged});
    }
}

void Currency::Unsubscribe() {
    Panel::Unsubscribe();
    currencyChanged_.Disconnect();
}

void Currency::OnDestroyed() {
    Panel::OnDestroyed();
    currencyChanged_.Disconnect();
}

void Currency::OnStartShowing() {
    Panel::OnStartShowing();
    // The balance is loaded without an announcement; show it as it is now.
    OnCurrencyChanged();
}

void Currency::OnCurrencyChanged() {
    if (Quoriel::Entities::Text* text = currencyText.Get()) {
        const int values[] = {Managers::CurrencyManager::Get()};
        text->SetData(values);
    }
}

void FinishLose::VisitFields(engine::FieldVisitor& v) {
    Super::VisitFields(v);
    engine::Field(v, "image", image);
    engine::Field(v, "label", label);
    engine::Field(v, "imageShowTime", imageShowTime);
    engine::Field(v, "labelShowTime", labelShowTime);
    engine::Field(v, "labelDelay", labelDelay);
    engine::Field(v, "scaleMax", scaleMax);
}

// Tests the same finished level as FinishWin but the opposite result, so the two are not available
// together.
bool FinishLose::IsShowAvailable() const {
    return Panel::IsShowAvailable() && LevelsManager::IsCurrentLevelFinished() &&
           !LevelsManager::IsCurrentLevelSucceed();
}

void FinishLose::OnStartShowing() {
    Panel::OnStartShowing();
    Quoriel::Entities::Node* picture = image.Get();
    Quoriel::Entities::Node* text = label.Get();
    // Both parts are needed: with either missing, neither is hidden or animated.
    if (picture == nullptr || text == nullptr) {
        return;
    }
    text->SetFade(0.0f);
    picture->SetFade(0.0f);
    picture->SetScale(glm::vec3(scaleMax));
    // Scale and fade are separate sequences so that they run side by side after the panel's own
    // fade. With a showing time of 0.5, imageShowTime 0.4 and labelDelay 0.2, the picture starts
    // at 0.5, is opaque at 0.6 and at full size at 0.9; the label starts at 1.1.
    picture->Sequence({picture->Delay(showingAnimationTime),
                       picture->Scale(imageShowTime, 1.0f).SetEase(engine::Ease::InSine)});
    picture->Sequence({picture->Delay(showingAnimationTime),
                       picture->Fade(imageShowTime * 0.25f, 1.0f).SetEase(engine::Ease::InSine)});
    text->Sequence({text->Delay(labelDelay + imageShowTime + showingAnimationTime),
                    text->Fade(labelShowTime, 1.0f).SetEase(engine::Ease::InSine)});
}

bool FinishWin::IsShowAvailable() const {
    return Panel::IsShowAvailable() && LevelsManager::IsCurrentLevelFinished() &&
           LevelsManager::IsCurrentLevelSucceed();
}

void GameProgress::VisitFields(engine::FieldVisitor& v) {
    Super::VisitFields(v);
    engine::Field(v, "levelNumber", levelNumber);
    engine::Field(v, "nextLevelNumber", nextLevelNumber);
    engine::Field(v, "progressForeground", progressForeground);
    engine::Field(v, "lerpFactor", lerpFactor);
}

int GameProgress::GetLevelIndex() const {
    return LevelsManager::GetCurrentLevelIndex();
}

// Moves the bar by a share of the remaining gap: from 0.2 towards 0.6 with a lerp of 0.25 it goes
// to 0.3. The clamp keeps it from overshooting, and a lerp of 1 lands on the target.
void GameProgress::SetProgress(float progress, float lerp) {
    if (engine::Image* bar = progressForeground.Get()) {
        const float from = bar->FillAmount();
        bar->SetFillAmount(from + (progress - from) * std::clamp(lerp, 0.0f, 1.0f));
    }
}

void GameProgress::OnStartShowing() {
    Panel::OnStartShowing();
    if (Quoriel::Entities::Text* text = levelNumber.Get()) {
        const int values[] = {GetLevelIndex()};
        text->SetData(values);
    }
    if (Quoriel::Entities::Text* text = nextLevelNumber.Get()) {
        // Asked of the levels manager rather than counted as one more than the current level.
        const int values[] = {LevelsManager::GetNextLevelIndex(GetLevelIndex())};
        text->SetData(values);
    }
    // Jumps straight to the current progress, so a newly shown bar does not slide from where the
    // last level left it.
    SetProgress(LevelsManager::GetCurrentLevelProgress(), 1.0f);
}

void GameProgress::OnLateFrame() {
    Panel::OnLateFrame();
    SetProgress(LevelsManager::GetCurrentLevelProgress(), lerpFactor);
}

void PanelDebug::Subscribe() {
    Panel::Subscribe();
    if (!developDisabled_.IsConnected()) {
        developDisabled_ = Events::DevelopDisabled.Connect({this, &PanelDebug::OnDevelopDisabled});
    }
}

void PanelDebug::Unsubscribe() {
    Panel::Unsubscribe();
    developDisabled_.Disconnect();
}

void PanelDebug::OnDestroyed() {
    Panel::OnDestroyed();
    developDisabled_.Disconnect();
}

bool PanelDebug::IsShowAvailable() const {
    return Panel::IsShowAvailable() && IsDevelopModeEnabled();
}

void GameDebugButtons::OnObjectCreated() {
    PanelDebug::OnObjectCreated();
    OnClick<GameDebugButtons>(*this, "win", &GameDebugButtons::OnPressedButtonWin);
    OnClick<GameDebugButtons>(*this, "lose", &GameDebugButtons::OnPressedButtonLose);
}

// Only sends a request; the level's result is not changed here.
void GameDebugButtons::OnPressedButtonWin() {
    Events::DebugLevelSucceedRequested.Call();
}

void GameDebugButtons::OnPressedButtonLose() {
    Events::DebugLevelLoseRequested.Call();
}

// Kept apart from VisitFields so that remote parameters reach the version alone and not the
// panel's text references.
void Remote::VisitRemoteFields(engine::FieldVisitor& v) {
    engine::Field(v, "version", version);
}

void Remote::VisitFields(engine::FieldVisitor& v) {
    Super::VisitFields(v);
    engine::Field(v, "textReceivedFailed", textReceivedFailed);
    engine::Field(v, "textReceivedSucceed", textReceivedSucceed);
    engine::Field(v, "textVersion", textVersion);
    VisitRemoteFields(v);
}

void Remote::OnObjectCreated() {
    Panel::OnObjectCreated();
    OnClick<Remote>(*this, "info", &Remote::OnInfoButtonPressed);
}

void Remote::Subscribe() {
    Panel::Subscribe();
    if (!remoteParameters_.IsConnected()) {
        remoteParameters_ =
            Events::RemoteParametersReceived.Connect({this, &Remote::OnRemoteParametersReceived});
    }
}

void Remote::Unsubscribe() {
    Panel::Unsubscribe();
    remoteParameters_.Disconnect();
}

void Remote::OnDestroyed() {
    Panel::OnDestroyed();
    remoteParameters_.Disconnect();
}

namespace {
// Presents only the remote fields to the JSON reader, which would otherwise visit the whole panel.
struct RemoteFields {
    Remote* panel;
    void VisitFields(engine::FieldVisitor& v) { panel->VisitRemoteFields(v); }
};
}  // namespace

// Parses before anything else: on bad data it throws, and the texts, the received flag and the
// cached parameters stay as they were. The reader's error is passed on as the framework's
// exception, with the same message.
void Remote::OnRemoteParametersReceived(const std::string& parameters) {
    RemoteFields fields{this};
    engine::ReadOptions options;
    options.source = "remote parameters for the panel " + GetName();
    options.strict = true;
    try {
        engine::Json::FromJsonOverwrite(parameters, fields, options);
    } catch (const engine::DataError& e) {
        throw Exception(e.what());
    }
    if (Quoriel::Entities::Text* text = textReceivedFailed.Get()) {
        text->Deactivate();
    }
    if (Quoriel::Entities::Text* text = textReceivedSucceed.Get()) {
        text->Activate();
    }
    if (Quoriel::Entities::Text* text = textVersion.Get()) {
        text->Activate();
        text->SetData(std::vector<std::string>{version});
    }
    isRemoteParametersReceived = true;
    // The raw text is kept for the info button to show as it was received.
    cachedRemoteParameters = parameters;
}

// Shows the received parameters, or before they arrive the failure text. With neither, the message
// is empty; with no showAlert set, nothing is shown.
void Remote::OnInfoButtonPressed() {
    std::string message;
    if (isRemoteParametersReceived) {
        message = cachedRemoteParameters;
    } else if (Quoriel::Entities::Text* text = textReceivedFailed.Get()) {
        message = text->GetText();
    }
    if (showAlert != nullptr) {
        showAlert(alertTitle, message);
    }
}

// Outside developer mode the panel asks to be disposed of at start.
bool Remote::IsDisposeOnStartNeeded() const {
    return !IsDevelopModeEnabled();
}

void TapToStart::OnObjectCreated() {
    Panel::OnObjectCreated();
    if (auto* button = Owner().GetComponentInChildren<Quoriel::Entities::Button>(true)) {
        // The button's listener may outlast the panel, so it holds the panel weakly.
        engine::Weak<TapToStart> self(this);
        // On the press, not the click: a player who presses and keeps holding is already
        // rolling.
        button->pointerDown.AddListener([self] {
            if (TapToStart* panel = self.Get()) {
                panel->OnButtonPressed();
            }
        });
    }
}

// Also called by Keys for the space bar. Keys first checks that the panel is created, not hiding
// and not locked, as no such check is made here.
void TapToStart::OnButtonPressed() {
    BaseGlobalStateMachine::GetInstance().ChangeState<Controllers::GlobalStateMachine::Game>();
    // The panel is leaving and lets the pointer through: a finger still down is now the touch
    // control's.
    engine::PointerRouter::Instance().HandOverPresses();
}

}  // namespace Quoriel::Application::Panels
