/*
 * Keeps one program-wide table from a class's type to the state lists it declared; Declare fills
 * it and the two lookups read it.
 */
#include "appframe/state_declarations.h"

#include <unordered_map>

namespace Quoriel {

namespace {

struct Declared {
    std::span<const StateClass> nestedStates;
    std::span<const Attributes::StateHandler> stateHandlers;
};

// Built on first use, so a declaration made during static initialisation still finds it ready.
std::unordered_map<const engine::Type*, Declared>& Table() {
    static std::unordered_map<const engine::Type*, Declared> table;
    return table;
}

}  // namespace

void StateDeclarations::Declare(const engine::Type& type, std::span<const StateClass> nestedStates,
                                std::span<const Attributes::StateHandler> stateHandlers) {
    // Only the spans are stored, so the arrays behind them must outlive every lookup. Declaring a
    // type again replaces its entry.
    Table()[&type] = {nestedStates, stateHandlers};
}

std::span<const StateClass> StateDeclarations::NestedStates(const engine::Type& type) {
    const auto found = Table().find(&type);
    return found == Table().end() ? std::span<const StateClass>() : found->second.nestedStates;
}

std::span<const Attributes::StateHandler> StateDeclarations::StateHandlers(
    const engine::Type& type) {
    const auto found = Table().find(&type);
    return found == Table().end() ? std::span<const Attributes::StateHandler>()
                                  : found->second.stateHandlers;
}

}  // namespace Quoriel
