#pragma once

#include <cassert>
#include <string_view>
#include <type_traits>

#include "appframe/delegate.h"
#include "engine/core/object.h"

namespace Quoriel::Attributes {

// Which machine a marked handler binds to.
enum class StateHandlerKind { GlobalState, UIState };

// One marked handler operation of a class, registered by its own name. C++ has no reflection, so
// a class lists its handlers in a static StateHandlers() function:
//   static std::span<const Attributes::StateHandler> StateHandlers() {
//       static constexpr Attributes::StateHandler handlers[] = {
//           FLOSS_GLOBAL_STATE_HANDLER(Character, GlobalStateGameEnter),
//       };
//       return handlers;
//   }
// The name decides the state and the notification (see SubscribeToStateAttribute).
struct StateHandler {
    StateHandlerKind kind{};
    std::string_view name;
    // The callback that runs the handler on `instance`; static handlers ignore it.
    Delegate<> (*bind)(engine::Object* instance) = nullptr;
    bool isStatic = false;
    // Private handlers are not inherited by derived classes.
    bool isPrivate = false;

    constexpr StateHandler Private() const {
        StateHandler handler = *this;
        handler.isPrivate = true;
        return handler;
    }

    template <auto Handler>
    static constexpr StateHandler Make(StateHandlerKind kind, std::string_view name);
};

namespace detail {

template <auto Function>
Delegate<> BindFunction(engine::Object* /*instance*/) {
    return Delegate<>(Function);
}

template <auto Method>
Delegate<> BindMember(engine::Object* instance) {
    using C = typename ::Quoriel::detail::MemberClass<decltype(Method)>::type;
    C* target = dynamic_cast<C*>(instance);
    assert(target != nullptr && "a state handler is bound to an instance of another class");
    return Delegate<>(target, Method);
}

}  // namespace detail

template <auto Handler>
constexpr StateHandler StateHandler::Make(StateHandlerKind kind, std::string_view name) {
    using Pointer = decltype(Handler);
    if constexpr (std::is_member_function_pointer_v<Pointer>) {
        using C = typename ::Quoriel::detail::MemberClass<Pointer>::type;
        static_assert(std::is_base_of_v<engine::Object, C>,
                      "instance handlers belong to engine objects, which are bound by identity");
        return {kind, name, &detail::BindMember<Handler>, false, false};
    } else {
        static_assert(std::is_invocable_v<Pointer>, "a state handler takes no arguments");
        return {kind, name, &detail::BindFunction<Handler>, true, false};
    }
}

}  // namespace Quoriel::Attributes

// Entries of a StateHandlers() list, named after the operation itself so the name cannot drift.
#define FLOSS_GLOBAL_STATE_HANDLER(Class, Method)              \
    ::Quoriel::Attributes::StateHandler::Make<&Class::Method>( \
        ::Quoriel::Attributes::StateHandlerKind::GlobalState, #Method)
#define FLOSS_UI_STATE_HANDLER(Class, Method)                  \
    ::Quoriel::Attributes::StateHandler::Make<&Class::Method>( \
        ::Quoriel::Attributes::StateHandlerKind::UIState, #Method)
