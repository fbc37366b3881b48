#pragma once

#include <algorithm>
#include <any>
#include <array>
#include <cstddef>
#include <span>
#include <string>
#include <type_traits>
#include <vector>

#include "appframe/connection.h"
#include "appframe/delegate.h"
#include "appframe/event_handle.h"
#include "appframe/exception.h"
#include "appframe/i_event.h"

namespace Quoriel {

// A named, synchronous multicast event: Call runs every handler in subscription order before it
// returns. Event<> takes no arguments; Event<bool>, Event<int, int>... pass theirs to each
// handler. Reference parameters (Event<const std::string&>) avoid a copy per handler.
//
// The live list with a forward cursor. Call walks the list itself (no copy) with a cursor kept in
// the event, so handlers may add and remove handlers, themselves included, while a call runs,
// and removals move the cursor:
// - a handler added during a call runs from the next call on;
// - removing a handler that has run (or the running one) skips nobody;
// - removing one that has not run yet keeps it from running in this call;
// - a nested Call on the same event runs the whole list and leaves the cursor at the end, so the
//   outer call stops after the handler that made it.
// Removal takes the first equal handler. SnapshotCallbackList is the other multicast type: it runs
// the list as it stood when the run began and removes the last equal callback.
//
// The list and the cursor are the event's own: others subscribe through Connect (or Add and
// Remove) and read how many handlers there are through Count.
template <class... Args>
class Event : public IEvent {
public:
    using Subscriber = Delegate<Args...>;

    // The name it is registered under; empty until the registry is built.
    std::string name;

    constexpr Event() = default;
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;
    virtual ~Event() = default;

    // Allocates nothing and never copies the list; an exception from a handler leaves at once.
    virtual void Call(Args... args) {
        SaveLogs(args...);
        PrintLogs(args...);
        // Many events have no handler at all: that path stays straight.
        if (subscribers.empty()) [[likely]] {
            invokeCount = 0;
            invokePointer = 0;
            return;
        }
        // The walk keeps its place in registers and publishes it before each handler; whatever
        // a handler does to the list or the cursor (adding, removing, a nested call) marks the
        // event changed, and only then does the walk read the list and the cursor afresh.
        const Subscriber* handlers = subscribers.data();
        std::ptrdiff_t count = std::ssize(subscribers);
        std::ptrdiff_t index = 0;
        invokePointer = 0;
        invokeCount = static_cast<int>(count);
        changed_ = false;
        try {
            // Four call sites to a turn: one indirect call site taken back to back ran at one of
            // two speeds from run to run, the slower some 1.4 times the faster; four sites keep
            // to the faster.
            for (;;) {
                if (!Step(handlers, index, count, args...) ||
                    !Step(handlers, index, count, args...) ||
                    !Step(handlers, index, count, args...) ||
                    !Step(handlers, index, count, args...)) {
                    break;
                }
            }
        } catch (...) {
            // A call this one is nested in reads the cursor afresh when the exception is caught
            // there.
            changed_ = true;
            throw;
        }
        invokePointer = static_cast<int>(index);
        // This call moved the cursor of any call it is nested in.
        changed_ = true;
    }

    // Logging hooks for subclasses; Call runs them before any handler.
    virtual void PrintLogs(Args...) {}
    virtual void SaveLogs(Args...) {}
    // Run on every add; a handler added twice runs twice.
    virtual void DoubleSubscriptionCheck(const Subscriber&) {}

    EventHandle Subscribe(const Action& action) override {
        if constexpr (sizeof...(Args) == 0) {
            Append(action);
            return action;
        } else {
            const Subscriber handler = Subscriber::IgnoringArguments(action);
            Append(handler);
            return handler;
        }
    }

    EventHandle Subscribe(const ArgumentsAction& action) override {
        if constexpr (sizeof...(Args) == 0) {
            throw Exception("This should not be called!");
        } else {
            const Subscriber handler = Subscriber::Adapt(action, &InvokePacking);
            Append(handler);
            return handler;
        }
    }

    void Unsubscribe(const EventHandle& handle) override {
        if (const auto handler = handle.As<Args...>()) {
            Remove(*handler);
        }
    }

    const std::string& Name() const override { return name; }

    Event& Add(const Subscriber& handler) {
        DoubleSubscriptionCheck(handler);
        Append(handler);
        return *this;
    }

    // Removes the first handler equal to `handler`; nothing when there is none.
    Event& Remove(const Subscriber& handler) {
        // A plain walk: lists are short, and the library's unrolled search cost more than the
        // rest of a removal.
        const std::ptrdiff_t size = std::ssize(subscribers);
        std::ptrdiff_t at = 0;
        while (at < size && !(subscribers[static_cast<std::size_t>(at)] == handler)) {
            ++at;
        }
        if (at == size) {
            return *this;
        }
        const int index = static_cast<int>(at);
        // Handlers at or past invokeCount were added during this call and are not part of it:
        // removing one of them must not shorten the call.
        if (index < invokeCount) {
            --invokeCount;
            if (invokePointer >= index) {
                --invokePointer;
            }
        }
        subscribers.erase(subscribers.begin() + at);
        changed_ = true;
        return *this;
    }

    // Adds `handler` for as long as the returned connection lives.
    [[nodiscard]] Connection Connect(const Subscriber& handler) {
        Add(handler);
        return Connection(*this, EventHandle(handler));
    }

    Event& operator+=(const Subscriber& handler) { return Add(handler); }
    Event& operator-=(const Subscriber& handler) { return Remove(handler); }

    std::size_t Count() const override { return subscribers.size(); }
    // Where the current or last call stands: the index of the handler it runs and how many it
    // runs. Read-only; only the event moves them.
    int InvokePointer() const { return invokePointer; }
    int InvokeCount() const { return invokeCount; }

private:
    std::vector<Subscriber> subscribers;
    // Index of the handler the current or last call runs.
    int invokePointer = 0;
    // How many handlers the current or last call runs.
    int invokeCount = 0;
    // Set by every change to the list or the cursor, so that a running call reads them afresh.
    bool changed_ = false;

    // Runs the handler at `index` and moves on; false when the call is over.
    [[gnu::always_inline]] bool Step(const Subscriber*& handlers, std::ptrdiff_t& index,
                                     std::ptrdiff_t& count, Args&... args) {
        // Runs in place: a delegate reads what it needs before the handler's code runs, so a
        // handler may add to the list (and move its storage) while it runs.
        handlers[index](args...);
        if (changed_) [[unlikely]] {
            changed_ = false;
            handlers = subscribers.data();
            index = invokePointer;
            count = invokeCount;
        }
        if (++index >= count) {
            return false;
        }
        invokePointer = static_cast<int>(index);
        return true;
    }

    void Append(const Subscriber& handler) {
        subscribers.push_back(handler);
        changed_ = true;
    }

    static void InvokePacking(const detail::DelegateData& data, Args... args) {
        const std::array<std::any, sizeof...(Args)> packed{std::any(args)...};
        Subscriber::template Inner<std::span<const std::any>>(data)(
            data, std::span<const std::any>(packed));
    }
};

}  // namespace Quoriel
