#pragma once

#include <array>
#include <cassert>
#include <cstddef>
#include <span>
#include <type_traits>

#include "appframe/state.h"
#include "engine/core/object.h"
#include "engine/core/type.h"
#include "entities/node.h"

namespace Quoriel {

// The scene entity that owns a hosted state machine (a character, the camera).
using StateMachineHost = Entities::Node;

// A `host` member that a state class declares itself, and how to fill it with the machine's host.
struct StateHostField {
    const engine::Type& (*declaringClass)();
    void (*assign)(State& state, StateMachineHost* host);
};

// A state class as the machines see it: C++ has no reflection, so machine and host classes list
// their nested state classes with these (see StateClasses). Abstractness comes from the type (no
// factory); a generic class is a class template's instance.
struct StateClass {
    const engine::Type& (*type)();
    bool isGeneric = false;
    // Every `host` member along the class's base chain, most derived first.
    std::span<const StateHostField> hostFields;

    template <class S>
    static constexpr StateClass Of();
};

namespace detail {

template <class T>
struct IsGenericClass : std::false_type {};
template <template <class...> class G, class... A>
struct IsGenericClass<G<A...>> : std::true_type {};
template <template <auto...> class G, auto... A>
struct IsGenericClass<G<A...>> : std::true_type {};

template <class C>
concept HasSuper = requires {
    typename C::Super;
}
&&!std::is_void_v<typename C::Super>;

template <class M>
struct DataMember;
template <class V, class C>
struct DataMember<V C::*> {
    using Class = C;
    using Value = V;
};

template <class V>
struct HostPointee;
template <class H>
struct HostPointee<H*> {
    using type = H;
};
template <class H>
struct HostPointee<engine::Weak<H>> {
    using type = H;
};

// True when C itself declares a public data member `host` (an inherited one names its base).
template <class C>
constexpr bool DeclaresHost() {
    if constexpr (requires { &C::host; }) {
        if constexpr (std::is_member_object_pointer_v<decltype(&C::host)>) {
            return std::is_same_v<typename DataMember<decltype(&C::host)>::Class, C>;
        }
    }
    return false;
}

template <class C>
void AssignHost(State& state, StateMachineHost* host) {
    using Member = typename DataMember<decltype(&C::host)>::Value;
    using Host = typename HostPointee<Member>::type;
    Host* typed = dynamic_cast<Host*>(host);
    assert((host == nullptr || typed != nullptr) && "the host is not of the class a state expects");
    static_cast<C&>(state).host = typed;
}

template <class C>
constexpr std::size_t CountHostFields() {
    std::size_t count = DeclaresHost<C>() ? 1 : 0;
    if constexpr (HasSuper<C>) {
        count += CountHostFields<typename C::Super>();
    }
    return count;
}

template <class C, std::size_t N>
constexpr void FillHostFields(std::array<StateHostField, N>& fields, std::size_t index) {
    if constexpr (DeclaresHost<C>()) {
        fields[index++] = {&C::StaticType, &AssignHost<C>};
    }
    if constexpr (HasSuper<C>) {
        FillHostFields<typename C::Super>(fields, index);
    }
}

template <class S>
constexpr std::array<StateHostField, CountHostFields<S>()> MakeHostFields() {
    std::array<StateHostField, CountHostFields<S>()> fields{};
    FillHostFields<S>(fields, 0);
    return fields;
}

template <class S>
inline constexpr auto hostFieldsOf = MakeHostFields<S>();

template <class... S>
inline constexpr std::array<StateClass, sizeof...(S)> stateClassList{StateClass::Of<S>()...};

}  // namespace detail

template <class S>
constexpr StateClass StateClass::Of() {
    static_assert(std::is_base_of_v<State, S>, "a state class derives from State");
    return {&S::StaticType, detail::IsGenericClass<S>::value,
            std::span<const StateHostField>(detail::hostFieldsOf<S>)};
}

// The list a machine or host class returns from its static NestedStates(), in declaration order:
//   static std::span<const StateClass> NestedStates() { return StateClasses<Idle, Run>(); }
template <class... S>
std::span<const StateClass> StateClasses() {
    return detail::stateClassList<S...>;
}

}  // namespace Quoriel
