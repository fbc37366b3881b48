/*
 * Turns the names of marked handler methods into subscriptions on state callback lists. Subscribe
 * and Unsubscribe of the two marker classes pass their own prefix and machine getter to Bind,
 * which collects a class's handlers, lets MakeBinding resolve each name to a state and a list, and
 * has Apply add or remove the callback. The results are cached in typesInfo by class and kind, so
 * later calls skip the name parsing. States must be in the machine before a class is first bound,
 * since an unknown state name throws.
 */
#include "appframe/subscribe_to_state_attribute.h"

#include <algorithm>

#include "appframe/base_global_state_machine.h"
#include "appframe/base_ui_state_machine.h"
#include "appframe/exception.h"

namespace Quoriel::Attributes {

namespace {

// Independent of the locale. Digits and underscores count as not lower-case, so both split passes
// treat them like capitals: "Level2Enter" becomes "Level 2 Enter".
bool IsLower(char c) {
    return c >= 'a' && c <= 'z';
}

constexpr const char* conventionExample = "GlobalStateNameEnter or UIStateMenuExit";

Exception ConventionError(std::string_view name) {
    std::string message = "Please make sure you are using right method name convention for method ";
    message.append(name).append(":\n").append(conventionExample);
    return Exception(message);
}

// Pairs a field name with a pointer to member, so one table serves any State object; Apply
// supplies the object later.
struct CallbackListField {
    std::string_view name;
    StateCallbacks State::*list;
};

// Every callback list of a state by its field name. Only the one-word names can match a
// lower-cased notification word.
constexpr CallbackListField callbackLists[] = {
    {"enter", &State::enter},
    {"exit", &State::exit},
    {"update", &State::update},
    {"lateUpdate", &State::lateUpdate},
    {"fixedUpdate", &State::fixedUpdate},
};

}  // namespace

std::string SplitHandlerName(std::string_view name) {
    // (\P{Ll})(\P{Ll}\p{Ll}) → "$1 $2", matches taken left to right without overlap.
    std::string first;
    first.reserve(name.size() * 2);
    for (std::size_t i = 0; i < name.size();) {
        // Only the last capital of a run moves to the next word. In "UIStateMenuExit", "ISt"
        // matches at index 1 and becomes "I St", giving "UI StateMenuExit"; the second pass then
        // yields "UI State Menu Exit".
        if (i + 2 < name.size() && !IsLower(name[i]) && !IsLower(name[i + 1]) &&
            IsLower(name[i + 2])) {
            first.push_back(name[i]);
            first.push_back(' ');
            first.push_back(name[i + 1]);
            first.push_back(name[i + 2]);
            i += 3;
        } else {
            first.push_back(name[i]);
            i += 1;
        }
    }
    // (\p{Ll})(\P{Ll}) → "$1 $2".
    std::string second;
    second.reserve(first.size() * 2);
    for (std::size_t i = 0; i < first.size();) {
        if (i + 1 < first.size() && IsLower(first[i]) && !IsLower(first[i + 1])) {
            second.push_back(first[i]);
            second.push_back(' ');
            second.push_back(first[i + 1]);
            i += 2;
        } else {
            second.push_back(first[i]);
            i += 1;
        }
    }
    return second;
}

// The returned pointers end up in the typesInfo cache, so the declared handlers must stay where
// they are in memory once a class is bound.
std::vector<const StateHandler*> SubscribeToStateAttribute::CollectHandlers(
    const engine::Type& type, StateHandlerKind kind) {
    std::vector<const StateHandler*> handlers;
    for (const StateHandler& handler : StateDeclarations::StateHandlers(type)) {
        if (handler.kind == kind) {
            handlers.push_back(&handler);
        }
    }
    // Goes from the nearest base to the farthest, so the most derived declaration of a name wins.
    // The list holds one kind only, so a name used by another kind blocks nothing.
    for (const engine::Type* base = type.Base(); base != nullptr; base = base->Base()) {
        for (const StateHandler& handler : StateDeclarations::StateHandlers(*base)) {
            if (handler.kind != kind || handler.isStatic || handler.isPrivate) {
                continue;
            }
            const bool taken =
                std::any_of(handlers.begin(), handlers.end(),
                            [&](const StateHandler* h) { return h->name == handler.name; });
            if (!taken) {
                handlers.push_back(&handler);
            }
        }
    }
    return handlers;
}

SubscribeToStateAttribute::TypeInfo SubscribeToStateAttribute::MakeBinding(
    const StateHandler& handler, std::string_view prefix, IStateMachine& machine) {
    const std::string_view name = handler.name;
    if (!name.starts_with(prefix)) {
        throw ConventionError(name);
    }
    const std::string spaced = SplitHandlerName(name);
    // The prefix with the two spaces it gains; a bare prefix names nothing.
    const std::size_t skipped = prefix.size() + 2;
    // A bare "GlobalState" splits to 12 characters, below the 13 needed; without this check substr
    // would throw out_of_range instead of the naming error.
    if (spaced.size() < skipped) {
        throw ConventionError(name);
    }
    // "GlobalStateGameEnter" splits to "Global State Game Enter"; skipping 11 + 2 = 13 characters
    // leaves "Game Enter".
    const std::string_view rest = std::string_view(spaced).substr(skipped);

    // The last word is the notification; the words before it, joined, are the state's name.
    const std::size_t lastSpace = rest.rfind(' ');
    const std::string_view notification =
        lastSpace == std::string_view::npos ? rest : rest.substr(lastSpace + 1);
    std::string stateName;
    if (lastSpace != std::string_view::npos) {
        // Dropping the spaces undoes the split, so a state name of several words survives: "Main
        // Menu Exit" gives "MainMenu". If no space is left, stateName stays empty and is looked up
        // as such.
        for (const char c : rest.substr(0, lastSpace)) {
            if (c != ' ') {
                stateName.push_back(c);
            }
        }
    }

    if (!machine.ContainsState(stateName)) {
        std::string message = "There is no state ";
        message.append(stateName)
            .append("\nPlease make sure you are using right method name convention:\n")
            .append(conventionExample);
        throw Exception(message);
    }
    std::string lowered(notification);
    std::transform(lowered.begin(), lowered.end(), lowered.begin(), [](char c) {
        return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    });
    for (const CallbackListField& field : callbackLists) {
        if (field.name == lowered) {
            return {&handler, field.list, &machine.GetState(stateName)};
        }
    }
    throw Exception("Not supported event " + std::string(notification));
}

void SubscribeToStateAttribute::Apply(const TypeInfo& binding, engine::Object* instance,
                                      bool subscribe) {
    // An instance handler has no object to run on when its class is bound without one, as
    // BindStateHandlers does.
    if (!binding.methodInfo->isStatic && instance == nullptr) {
        return;
    }
    // The cache holds states weakly, so one destroyed since the binding was made is skipped.
    State* state = binding.state.Get();
    if (state == nullptr) {
        return;
    }
    StateCallbacks& list = state->*binding.eventInfo;
    // Built anew on each call, so Remove has to match it with the callback added earlier for the
    // same handler and instance.
    const Delegate<> callback = binding.methodInfo->bind(instance);
    if (subscribe) {
        list.Add(callback);
    } else {
        list.Remove(callback);
    }
}

void SubscribeToStateAttribute::Bind(StateHandlerKind kind, std::string_view prefix,
                                     MachineGetter getMachine, const engine::Type& type,
                                     engine::Object* instance, bool subscribe) {
    std::map<StateHandlerKind, Bindings>& byKind = typesInfo[&type];
    if (const auto cached = byKind.find(kind); cached != byKind.end()) {
        // Bindings made against a machine that has since been replaced (only tests make more
        // than one) are worked out again.
        if (cached->second.bindings.empty() || cached->second.machine == getMachine().id) {
            for (const TypeInfo& binding : cached->second.bindings) {
                Apply(binding, instance, subscribe);
            }
            return;
        }
        byKind.erase(cached);
    }
    const std::vector<const StateHandler*> handlers = CollectHandlers(type, kind);
    Bindings made;
    if (!handlers.empty()) {
        const MachineRef machine = getMachine();
        made.machine = machine.id;
        // Each binding takes effect as it is made: a naming error stops the binding there and
        // leaves the ones before it in place; nothing is cached, so the error comes back on the
        // next attempt.
        for (const StateHandler* handler : handlers) {
            made.bindings.push_back(MakeBinding(*handler, prefix, *machine.machine));
            Apply(made.bindings.back(), instance, subscribe);
        }
    }
    byKind.emplace(kind, std::move(made));
}

// The pointer is used only while Bind runs; the id is what the cache keeps to notice a replaced
// machine.
SubscribeToStateAttribute::MachineRef SubscribeToGlobalStateAttribute::Machine() {
    BaseGlobalStateMachine& machine = BaseGlobalStateMachine::GetInstance();
    return {&machine, machine.Id()};
}

void SubscribeToGlobalStateAttribute::Subscribe(const engine::Type& type,
                                                engine::Object* instance) {
    // The cache is keyed by kind as well as class, so one class can hold global and UI bindings
    // side by side.
    Bind(StateHandlerKind::GlobalState, methodKeyPrefix, &Machine, type, instance, true);
}

void SubscribeToGlobalStateAttribute::Unsubscribe(const engine::Type& type,
                                                  engine::Object* instance) {
    Bind(StateHandlerKind::GlobalState, methodKeyPrefix, &Machine, type, instance, false);
}

SubscribeToStateAttribute::MachineRef SubscribeToUIStateAttribute::Machine() {
    BaseUIStateMachine& machine = BaseUIStateMachine::GetInstance();
    return {&machine, machine.Id()};
}

void SubscribeToUIStateAttribute::Subscribe(const engine::Type& type, engine::Object* instance) {
    Bind(StateHandlerKind::UIState, methodKeyPrefix, &Machine, type, instance, true);
}

void SubscribeToUIStateAttribute::Unsubscribe(const engine::Type& type, engine::Object* instance) {
    Bind(StateHandlerKind::UIState, methodKeyPrefix, &Machine, type, instance, false);
}

}  // namespace Quoriel::Attributes
