#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "appframe/i_state_machine.h"
#include "appframe/state.h"
#include "appframe/state_declarations.h"
#include "appframe/state_handler.h"
#include "engine/core/object.h"
#include "engine/core/type.h"

namespace Quoriel::Attributes {

// The handler naming rule's word split: a space before an upper-case run's last letter when a
// lower-case letter follows it ("UIState" → "UI State"), then a space after every lower-case
// letter that is followed by something else. Handler names are C++ identifiers, so plain ASCII.
std::string SplitHandlerName(std::string_view name);

// Binds marked state handlers to the states their names give. A handler named prefix + state +
// notification ("GlobalStateGameEnter") goes into that state's `enter`, `exit` or `update` list.
// The bindings of a class are worked out on its first Subscribe or Unsubscribe, against the
// states the machine has then, and kept for the rest of the run.
class SubscribeToStateAttribute {
public:
    // One binding: the handler, the state's callback list it goes into, and the state.
    struct TypeInfo {
        const StateHandler* methodInfo = nullptr;
        StateCallbacks State::*eventInfo = nullptr;
        engine::Weak<State> state;
    };

protected:
    SubscribeToStateAttribute() = default;

    struct MachineRef {
        IStateMachine* machine;
        engine::ObjectId id;
    };
    using MachineGetter = MachineRef (*)();

    // Adds (or removes) a callback that runs each bound handler on `instance`; handlers of a
    // class bound without an instance are its static ones only.
    static void Bind(StateHandlerKind kind, std::string_view prefix, MachineGetter getMachine,
                     const engine::Type& type, engine::Object* instance, bool subscribe);

    // The handlers of `type`: its own, then the non-private instance handlers it inherits
    // (a name met before is not taken again: an override listed by the derived class).
    static std::vector<const StateHandler*> CollectHandlers(const engine::Type& type,
                                                            StateHandlerKind kind);
    // The naming rule: the state and list a handler's name gives; its errors are raised here.
    static TypeInfo MakeBinding(const StateHandler& handler, std::string_view prefix,
                                IStateMachine& machine);

    struct Bindings {
        // The machine the bindings were worked out against.
        engine::ObjectId machine;
        std::vector<TypeInfo> bindings;
    };
    // Handler class → (marker kind → bindings).
    static inline std::map<const engine::Type*, std::map<StateHandlerKind, Bindings>> typesInfo;

private:
    static void Apply(const TypeInfo& binding, engine::Object* instance, bool subscribe);
};

// Handlers for the global state machine ("GlobalStateMenuEnter").
class SubscribeToGlobalStateAttribute : public SubscribeToStateAttribute {
public:
    static constexpr std::string_view methodKeyPrefix = "GlobalState";

    static void Subscribe(engine::Object& instance) { Subscribe(instance.GetType(), &instance); }
    static void Subscribe(const engine::Type& type, engine::Object* instance);
    static void Unsubscribe(engine::Object& instance) {
        Unsubscribe(instance.GetType(), &instance);
    }
    static void Unsubscribe(const engine::Type& type, engine::Object* instance);

private:
    static MachineRef Machine();
};

// Handlers for the UI state machine ("UIStateMenuExit").
class SubscribeToUIStateAttribute : public SubscribeToStateAttribute {
public:
    static constexpr std::string_view methodKeyPrefix = "UIState";

    static void Subscribe(engine::Object& instance) { Subscribe(instance.GetType(), &instance); }
    static void Subscribe(const engine::Type& type, engine::Object* instance);
    static void Unsubscribe(engine::Object& instance) {
        Unsubscribe(instance.GetType(), &instance);
    }
    static void Unsubscribe(const engine::Type& type, engine::Object* instance);

private:
    static MachineRef Machine();
};

}  // namespace Quoriel::Attributes

namespace Quoriel {

// Binds the static state handlers of class C, first to the global and then to the UI machine.
// The boot's initialisation entries point their bindStateHandlers here:
//   {"LevelsManager", &LevelsManager::Initialize, &BindStateHandlers<LevelsManager>}
template <class C>
void BindStateHandlers() {
    StateDeclarations::Declare<C>();
    Attributes::SubscribeToGlobalStateAttribute::Subscribe(C::StaticType(), nullptr);
    Attributes::SubscribeToUIStateAttribute::Subscribe(C::StaticType(), nullptr);
}

}  // namespace Quoriel
