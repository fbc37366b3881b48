#pragma once

#include <functional>
#include <vector>

#include "appframe/connection.h"
#include "engine/core/inline_function.h"
#include "entities/button.h"
#include "entities/node.h"

namespace Quoriel::Presentations {

// A piece of user interface under the canvas that shows and hides, with optional timed show
// and hide phases during which its buttons are locked. Hidden means not created (Node's life
// cycle): a hidden presentation's object is inactive.
class Presentation : public Entities::Node {
    FLOSS_OBJECT(Presentation, Entities::Node, "Quoriel.Presentations.Presentation")

public:
    // Held in place, small enough to sit inside a tween callback that captures it.
    using Action = engine::InlineFunction<void(), 32>;

    void Show() { Show(nullptr); }
    void Hide() { Hide(nullptr); }
    // `action` runs when the phase has ended (at once for an instant phase).
    virtual void Show(Action action);
    virtual void Hide(Action action);
    virtual void Toggle(Action action);
    void InstantShow();
    void InstantHide();
    void OnPreReset();

    virtual void OnStartShowing();
    virtual void OnStartHiding();
    virtual void OnFinishShowing();
    virtual void OnFinishHiding();
    void LockContent();
    void UnlockContent();
    void LockButtons();
    void UnlockButtons();
    virtual bool IsContentLocked() const { return contentLocked; }
    // Every button on or below the presentation, inactive ones included, depth first.
    virtual void CollectInteractableButtons();
    virtual void ClearInteractableButtons() { _interactableButtons.clear(); }
    virtual bool IsShowAvailable() const { return true; }
    virtual bool IsDisposeOnStartNeeded() const { return true; }
    virtual bool IsHideOnResetNeeded() const { return true; }

    bool IsShowAnimationRunning() const { return showAnimationRunning; }
    bool IsHideAnimationRunning() const { return hideAnimationRunning; }
    int OrderInParent() const { return orderInParent; }
    const std::vector<engine::Weak<Entities::Button>>& InteractableButtons() const {
        return _interactableButtons;
    }

    // State handlers, then the pre-reset event.
    void Subscribe() override;
    void Unsubscribe() override;
    // Starts hidden unless the subclass keeps it.
    void OnFirstFrame() override;
    void OnDestroyed() override;
    void VisitFields(engine::FieldVisitor& v) override;

    bool shouldLockContentOnStartShowing = true;
    int orderInParent = 0;
    float showingAnimationTime = 0.0f;  // seconds; 0 or less is instant
    float hidingAnimationTime = 0.0f;

protected:
    std::vector<engine::Weak<Entities::Button>> _interactableButtons;
    engine::Sequence showingTween;
    bool contentLocked = false;
    bool showAnimationRunning = false;
    bool hideAnimationRunning = false;

private:
    Connection preReset_;
};

}  // namespace Quoriel::Presentations

namespace Quoriel::Screens {

// A presentation shown while the UI state of its class's simple name is current.
class Screen : public Presentations::Presentation {
    FLOSS_OBJECT(Screen, Presentations::Presentation, "Quoriel.Screens.Screen")

public:
    void OnFirstFrame() override;
};

}  // namespace Quoriel::Screens

namespace Quoriel::Popups {

// A presentation shown while the popup state of its class's simple name is open.
class Popup : public Presentations::Presentation {
    FLOSS_OBJECT(Popup, Presentations::Presentation, "Quoriel.Popups.Popup")

public:
    void OnFirstFrame() override;
};

}  // namespace Quoriel::Popups
