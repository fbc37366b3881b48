/*
 * Builds the error texts that the state machine templates throw, so one compiled copy serves every
 * machine type.
 */
#include "appframe/state_machine.h"

namespace Quoriel::detail {

// Thrown both for an empty history and for a newest record that is null.
const char* const noPreviousStatesMessage = "There is no state machines previous states";
const char* const genericStateMessage =
    "Hosted State Machine is currently doesn't support creating state machine and provide host "
    "for classes which is generic typed.";

std::string MissingStateMessage(std::string_view machine, std::string_view state) {
    std::string message = "Machine [";
    message.append(machine).append("] does not have state [").append(state).append("]");
    return message;
}

// From Idle to an absent Run in machine M this gives "Transition called from [Idle]Machine [M]
// does not have state [Run]" and a newline; with no current state the first brackets are empty.
std::string TransitionMessage(std::string_view from, std::string_view machine,
                              std::string_view state) {
    std::string message = "Transition called from [";
    message.append(from).append("]").append(MissingStateMessage(machine, state)).append("\n");
    return message;
}

std::string UnregisteredStateMessage(std::string_view machine, std::string_view state) {
    std::string message = "State [";
    message.append(state).append("] is not registered in machine [").append(machine).append("]");
    return message;
}

// Only registration under an explicit name reports this; registration by class drops the duplicate
// silently.
std::string DuplicateStateMessage(std::string_view machine, std::string_view state) {
    std::string message = "State [";
    message.append(state)
        .append("] is already registered in machine [")
        .append(machine)
        .append("]");
    return message;
}

}  // namespace Quoriel::detail
