#pragma once

#include <any>
#include <cstddef>
#include <span>
#include <string>

#include "appframe/delegate.h"
#include "appframe/event_handle.h"

namespace Quoriel {

// What every event offers without its argument types: subscription by code that knows an
// event only by name.
class IEvent {
public:
    using Action = Delegate<>;
    // Receives the call's arguments, in order.
    using ArgumentsAction = Delegate<std::span<const std::any>>;

    // Runs `action` on every call, ignoring the arguments; the result removes it again.
    virtual EventHandle Subscribe(const Action& action) = 0;
    virtual EventHandle Subscribe(const ArgumentsAction& action) = 0;
    // Removes the first handler equal to the handle's, if the handle is of this event's kind.
    virtual void Unsubscribe(const EventHandle& handle) = 0;
    virtual const std::string& Name() const = 0;
    // How many handlers are subscribed.
    virtual std::size_t Count() const = 0;

protected:
    // Events are static objects, never destroyed through this interface.
    ~IEvent() = default;
};

}  // namespace Quoriel
