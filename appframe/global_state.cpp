/*
 * Logs a global state's entry and exit by its own name, ignoring the neighbouring state.
 */
#include "appframe/global_state.h"

#include "engine/core/log.h"

namespace Quoriel {

void GlobalState::LogEnter(State* /*previousState*/) {
    engine::Log::Info("<b>GLOBAL ENTER</b>: {}", name);
}

void GlobalState::LogExit(State* /*nextState*/) {
    engine::Log::Info("<b>GLOBAL EXIT</b>: {}", name);
}

}  // namespace Quoriel
