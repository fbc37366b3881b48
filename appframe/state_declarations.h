#pragma once

#include <concepts>
#include <span>

#include "appframe/state_class.h"
#include "appframe/state_handler.h"
#include "engine/core/type.h"

namespace Quoriel {

// What each class declares for the state machines, by its type: its nested state classes
// (static NestedStates()) and its marked state handlers (static StateHandlers()). The machines
// and the handler binding walk a class's type chain at run time and read this per class, so a
// host or handler class reached through a base pointer (a player made as a character) is seen as
// what it is.
//
// Declare<C>() registers C and its bases; run it for every such class at start-up, next to its
// type registration. Machines made with MakeStateMachine and classes bound with
// BindStateHandlers<C>() are declared on the way.
class StateDeclarations {
public:
    template <class C>
    static void Declare();
    static void Declare(const engine::Type& type, std::span<const StateClass> nestedStates,
                        std::span<const Attributes::StateHandler> stateHandlers);

    // What `type` itself declares (its bases not included); empty when nothing.
    static std::span<const StateClass> NestedStates(const engine::Type& type);
    static std::span<const Attributes::StateHandler> StateHandlers(const engine::Type& type);
};

namespace detail {
template <class C>
concept DeclaresNestedStates = requires {
    { C::NestedStates() } -> std::convertible_to<std::span<const StateClass>>;
};
template <class C>
concept DeclaresStateHandlers = requires {
    { C::StateHandlers() } -> std::convertible_to<std::span<const Attributes::StateHandler>>;
};
}  // namespace detail

template <class C>
void StateDeclarations::Declare() {
    std::span<const StateClass> nested;
    std::span<const Attributes::StateHandler> handlers;
    if constexpr (detail::DeclaresNestedStates<C>) {
        bool own = true;
        if constexpr (detail::HasSuper<C>) {
            if constexpr (detail::DeclaresNestedStates<typename C::Super>) {
                own = &C::NestedStates != &C::Super::NestedStates;
            }
        }
        if (own) {
            nested = C::NestedStates();
        }
    }
    if constexpr (detail::DeclaresStateHandlers<C>) {
        bool own = true;
        if constexpr (detail::HasSuper<C>) {
            if constexpr (detail::DeclaresStateHandlers<typename C::Super>) {
                own = &C::StateHandlers != &C::Super::StateHandlers;
            }
        }
        if (own) {
            handlers = C::StateHandlers();
        }
    }
    if (!nested.empty() || !handlers.empty()) {
        Declare(C::StaticType(), nested, handlers);
    }
    if constexpr (detail::HasSuper<C>) {
        Declare<typename C::Super>();
    }
}

}  // namespace Quoriel

// Type information for a class that is never instantiated but declares state handlers (a static
// manager); place it first in the class body.
#define FLOSS_STATIC_CLASS(Class, FullName)                                   \
public:                                                                       \
    static const ::engine::Type& StaticType() {                               \
        static const ::engine::Type type(#Class, FullName, nullptr, nullptr); \
        return type;                                                          \
    }                                                                         \
                                                                              \
private:
