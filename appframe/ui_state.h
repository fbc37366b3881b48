#pragma once

#include "appframe/state.h"
#include "engine/core/component.h"
#include "engine/core/object.h"

namespace Quoriel {

// The presentation a UI state shows and hides (a screen or a popup).
using LinkedPresentation = engine::Component;

// A state of the UI machine: a screen or a popup, linked to the presentation of the same name.
class UIState : public State {
    FLOSS_OBJECT(UIState, State, "Quoriel.UIState")

public:
    UIState() = default;

    // The presentation linked to this state, or none.
    engine::Weak<LinkedPresentation> screen;

    // Asks the owning machine to go back to its previous state.
    virtual void CloseState();
};

}  // namespace Quoriel
