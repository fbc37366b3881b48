/*
 * Runs the show and hide cycle of UI presentations and ties screens, popups and panels to the UI
 * state machine. A cycle has a start step that may lock the buttons, an optional timed wait, and a
 * finish step that unlocks them; hiding ends in disposal. Flags such as isCreated and
 * contentLocked carry the position in the cycle from call to call. Screens and popups link
 * themselves to the machine on their first frame, while panels listen to its announcements and
 * compare them with pairs read from data resources.
 */
#include "appframe/presentation.h"

#include "engine/core/scratch.h"

#include "appframe/base_ui_state_machine.h"
#include "appframe/events.h"
#include "appframe/panel.h"
#include "engine/assets/resources.h"
#include "engine/core/log.h"

namespace Quoriel::Presentations {

void Presentation::VisitFields(engine::FieldVisitor& v) {
    Super::VisitFields(v);
    engine::Field(v, "shouldLockContentOnStartShowing", shouldLockContentOnStartShowing);
    engine::Field(v, "orderInParent", orderInParent);
    engine::Field(v, "showingAnimationTime", showingAnimationTime);
    engine::Field(v, "hidingAnimationTime", hidingAnimationTime);
}

void Presentation::Subscribe() {
    Node::Subscribe();
    // Keeps a repeated Subscribe from connecting the handler a second time.
    if (!preReset_.IsConnected()) {
        preReset_ = Events::PreReset.Connect({this, &Presentation::OnPreReset});
    }
}

void Presentation::Unsubscribe() {
    Node::Unsubscribe();
    preReset_.Disconnect();
}

void Presentation::OnDestroyed() {
    Node::OnDestroyed();
    // PreReset is static and outlives this object, so the connection is dropped here even if
    // Unsubscribe did not run first.
    preReset_.Disconnect();
}

void Presentation::OnFirstFrame() {
    Node::OnFirstFrame();
    const bool dispose = IsDisposeOnStartNeeded();
    // Content that is kept at start counts as shown from here on, so Hide works on it without an
    // earlier Show.
    isCreated = !dispose;
    if (dispose) {
        Dispose(false);
    }
}

// When showing is not available, the action is dropped without being run. A call during a hide
// finishes that hide first, then starts a full show.
void Presentation::Show(Action action) {
    if (!IsShowAvailable()) {
        return;
    }
    if (isCreated) {
        // This also covers a show still in progress: the new action runs at once, without waiting
        // for OnFinishShowing.
        if (!hideAnimationRunning) {
            if (action) {
                action();
            }
            return;
        }
        // End the running hide at once; disposing kills its pending end with the tweens.
        OnStartHiding();
        OnFinishHiding();
    }
    Create(true);
    OnStartShowing();
    if (showingAnimationTime > 0.0f) {
        // The action is captured by value because Show has returned by the time the sequence
        // completes.
        showingTween = Sequence({Delay(showingAnimationTime), Complete([this, action] {
                                     // Cleared first, so a Hide made from OnFinishShowing or from
                                     // the action finds no show to cancel.
                                     showingTween = {};
                                     OnFinishShowing();
                                     if (action) {
                                         action();
                                     }
                                 })});
    } else {
        OnFinishShowing();
        if (action) {
            action();
        }
    }
}

// On a presentation that is not created, nothing happens and the action is not run.
void Presentation::Hide(Action action) {
    if (!isCreated) {
        return;
    }
    if (showingTween.IsActive()) {
        DestroySequence(showingTween, false);  // the show's end will not run
    }
    showingTween = {};
    OnStartHiding();
    if (hidingAnimationTime > 0.0f) {
        Sequence({Delay(hidingAnimationTime), Complete([this, action] {
                      OnFinishHiding();
                      if (action) {
                          action();
                      }
                  })});
    } else {
        OnFinishHiding();
        if (action) {
            action();
        }
    }
}

void Presentation::Toggle(Action action) {
    if (isCreated) {
        Hide(std::move(action));
    } else {
        Show(std::move(action));
    }
}

void Presentation::InstantShow() {
    if (IsShowAvailable() && !isCreated) {
        OnStartShowing();
        OnFinishShowing();
    }
}

void Presentation::InstantHide() {
    if (isCreated) {
        OnStartHiding();
        OnFinishHiding();
    }
}

// Takes both hiding steps in one go, without the hidingAnimationTime wait, so the hide is not left
// pending while the reset goes on.
void Presentation::OnPreReset() {
    if (IsHideOnResetNeeded() && isCreated) {
        OnStartHiding();
        OnFinishHiding();
    }
}

void Presentation::OnStartShowing() {
    showAnimationRunning = true;
    // Must come before the lock, since LockButtons walks the list gathered here.
    CollectInteractableButtons();
    if (shouldLockContentOnStartShowing && !contentLocked) {
        contentLocked = true;
        LockButtons();
    }
}

void Presentation::OnFinishShowing() {
    showAnimationRunning = false;
    // Releases the lock whichever call took it, so a LockContent made during the show does not
    // outlast it.
    if (contentLocked) {
        contentLocked = false;
        UnlockButtons();
    }
}

void Presentation::OnStartHiding() {
    hideAnimationRunning = true;
    // A lock left by a cancelled show is kept as it is; OnFinishHiding releases it.
    if (!contentLocked) {
        contentLocked = true;
        LockButtons();
    }
}

void Presentation::OnFinishHiding() {
    hideAnimationRunning = false;
    contentLocked = false;
    UnlockButtons();
    Dispose(true);
}

void Presentation::LockContent() {
    contentLocked = true;
    LockButtons();
}

void Presentation::UnlockContent() {
    contentLocked = false;
    UnlockButtons();
}

// Works on the list from the last CollectInteractableButtons, so a button added since then keeps
// its state.
void Presentation::LockButtons() {
    for (const auto& button : _interactableButtons) {
        if (button) {
            button->DisableInteractions();
        }
    }
}

void Presentation::UnlockButtons() {
    for (const auto& button : _interactableButtons) {
        if (button) {
            button->EnableInteractions();
        }
    }
}

void Presentation::CollectInteractableButtons() {
    ClearInteractableButtons();
    // The engine's scratch list keeps its room, so that showing a panel with buttons allocates
    // nothing once it has grown.
    const engine::Scratch<std::vector<Entities::Button*>> found;
    // Cleared before use in case an earlier user left entries, and again afterwards so that no
    // button pointers linger in the shared list.
    found->clear();
    Owner().GetComponentsInChildren(*found, true);
    _interactableButtons.assign(found->begin(), found->end());
    found->clear();
}

}  // namespace Quoriel::Presentations

namespace Quoriel::Screens {

void Screen::OnFirstFrame() {
    Presentation::OnFirstFrame();
    // Linked after the base step, which settles whether the screen starts out shown or disposed.
    BaseUIStateMachine::GetInstance().LinkToState(*this);
}

}  // namespace Quoriel::Screens

namespace Quoriel::Popups {

void Popup::OnFirstFrame() {
    Presentation::OnFirstFrame();
    BaseUIStateMachine::GetInstance().LinkToState(*this);
}

}  // namespace Quoriel::Popups

namespace Quoriel::Panels {

void Panel::OnObjectCreated() {
    Presentation::OnObjectCreated();
    // The trailing hyphen keeps a class "Shop" from taking the resources of a class "ShopBar".
    const std::string prefix = GetType().SimpleName() + "-";
    for (engine::TextAsset* data : engine::Resources::LoadAll<engine::TextAsset>(dataFilesPath)) {
        const std::string& name = data->Name();
        if (!name.starts_with(prefix)) {
            continue;
        }
        const size_t first = name.find('-');
        const size_t second = name.find('-', first + 1);
        if (second == std::string::npos) {
            engine::Log::Warning("Panel data {} names no popup (\"<panel>-<screen>-<popup>\")",
                                 name);
            continue;
        }
        const size_t third = name.find('-', second + 1);
        // For "Shop-Main-null" the hyphens are at 4 and 9, giving the pair ("Main", "null"). Text
        // from a third hyphen on is cut off, so "Shop-Main-null-2" gives the same pair and the set
        // keeps it once.
        states.emplace(name.substr(first + 1, second - first - 1),
                       name.substr(second + 1, third == std::string::npos ? std::string::npos
                                                                          : third - second - 1));
    }
}

void Panel::Subscribe() {
    Presentation::Subscribe();
    // Keeps one Add to one Remove, so a repeated Subscribe does not make the panel handle an
    // announcement twice.
    if (!announcementsSubscribed_) {
        announcementsSubscribed_ = true;
        BaseUIStateMachine& machine = BaseUIStateMachine::GetInstance();
        machine.stateChanging.Add({this, &Panel::OnStateChanging});
        machine.stateUpdated.Add({this, &Panel::OnStateUpdated});
    }
}

void Panel::Unsubscribe() {
    Presentation::Unsubscribe();
    if (announcementsSubscribed_) {
        announcementsSubscribed_ = false;
        BaseUIStateMachine& machine = BaseUIStateMachine::GetInstance();
        machine.stateChanging.Remove({this, &Panel::OnStateChanging});
        machine.stateUpdated.Remove({this, &Panel::OnStateUpdated});
    }
}

void Panel::OnStateChanging(const std::string& screen, const std::string& popup) {
    ProceedStateChange(screen, popup);
}

void Panel::OnStateUpdated(const std::string& screen, const std::string& popup) {
    ProceedStateChange(screen, popup);
}

void Panel::ProceedStateChange(const std::string& screen, const std::string& popup) {
    if (!IsStateChangeProceedNeeded()) {
        return;
    }
    // A panel listed for both the old and the new pair stays up without replaying its animation,
    // because Show without an action leaves a shown panel as it is.
    if (IsShowAvailableWithStates(screen, popup)) {
        Show();
    } else {
        Hide();
    }
}

bool Panel::IsShowAvailableWithStates(const std::string& screen, const std::string& popup) const {
    // Both names must match exactly; a panel with no data resources has an empty set unless
    // `states` is filled elsewhere, and then matches no pair.
    return states.contains({screen, popup});
}

bool Panel::IsShowAvailableWithStates() const {
    const UIState* current = BaseUIStateMachine::GetInstance().GetCurrentState();
    // Without a current state the screen name is empty. The popup is taken as noPopup, so an open
    // popup does not affect this answer.
    return IsShowAvailableWithStates(current ? current->GetName() : std::string(),
                                     BaseUIStateMachine::noPopup);
}

}  // namespace Quoriel::Panels
