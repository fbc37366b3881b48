/*
 * Closes a UI state by sending its machine back a state.
 */
#include "appframe/ui_state.h"

namespace Quoriel {

void UIState::CloseState() {
    machine->BackToPreviousState();
}

}  // namespace Quoriel
