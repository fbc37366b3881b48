#pragma once

#include <optional>

#include "appframe/delegate.h"

namespace Quoriel {

namespace detail {
// One address per parameter list tells the kinds of delegates apart.
template <class... Args>
inline constexpr char delegateKind = 0;
}  // namespace detail

// A handler of any kind, as the kind-agnostic subscription returns it. An event gives it back
// as a handler only when the kinds match, so a handle of another kind removes nothing.
class EventHandle {
public:
    EventHandle() = default;

    template <class... Args>
    EventHandle(const Delegate<Args...>& handler)
        : kind_(&detail::delegateKind<Args...>),
          data_(handler.data_),
          invoke_(reinterpret_cast<detail::ErasedFunction>(handler.invoke_)) {}

    template <class... Args>
    bool Holds() const {
        return kind_ == &detail::delegateKind<Args...>;
    }

    template <class... Args>
    std::optional<Delegate<Args...>> As() const {
        if (!Holds<Args...>()) {
            return std::nullopt;
        }
        return Delegate<Args...>(data_,
                                 reinterpret_cast<typename Delegate<Args...>::Invoker>(invoke_));
    }

    explicit operator bool() const { return kind_ != nullptr; }

    friend bool operator==(const EventHandle& a, const EventHandle& b) {
        return a.kind_ == b.kind_ && a.invoke_ == b.invoke_ && a.data_ == b.data_;
    }

private:
    const void* kind_ = nullptr;
    detail::DelegateData data_;
    detail::ErasedFunction invoke_ = nullptr;
};

}  // namespace Quoriel
