#pragma once

#include <cstddef>
#include <utility>
#include <vector>

#include "appframe/event_handle.h"
#include "appframe/i_event.h"

namespace Quoriel {

// A subscription that removes its handler when it goes out of scope (or on Disconnect), so the
// adding and the removing cannot drift apart. Move-only; allocates nothing.
//
//   Connection reset = Events::PreReset.Connect({this, &Foo::OnPreReset});
class Connection {
public:
    Connection() = default;
    Connection(IEvent& event, const EventHandle& handle) : event_(&event), handle_(handle) {}
    ~Connection() { Disconnect(); }

    Connection(Connection&& other) noexcept : event_(other.event_), handle_(other.handle_) {
        other.event_ = nullptr;
    }
    Connection& operator=(Connection&& other) noexcept {
        if (this != &other) {
            Disconnect();
            event_ = other.event_;
            handle_ = other.handle_;
            other.event_ = nullptr;
        }
        return *this;
    }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Removes the handler now; later calls do nothing.
    void Disconnect() {
        if (IEvent* event = event_) {
            event_ = nullptr;
            event->Unsubscribe(handle_);
        }
    }
    bool IsConnected() const { return event_ != nullptr; }
    // Forgets the handler without removing it: it stays subscribed for good.
    void Release() { event_ = nullptr; }

private:
    IEvent* event_ = nullptr;
    EventHandle handle_;
};

// The connections a static owner (a manager) keeps for the run. Clear ends them all at once, which
// is how a manager starts over in tests. At exit they are let go without being removed: the
// registry's events are statics too and may already be gone.
//
//   static inline StaticConnections connections_;
//   connections_ += Events::PreReset.Connect(&OnPreReset);
class StaticConnections {
public:
    StaticConnections() = default;
    ~StaticConnections() {
        for (Connection& connection : connections_) {
            connection.Release();
        }
    }
    StaticConnections(const StaticConnections&) = delete;
    StaticConnections& operator=(const StaticConnections&) = delete;

    StaticConnections& operator+=(Connection&& connection) {
        connections_.push_back(std::move(connection));
        return *this;
    }

    // Removes every handler it holds.
    void Clear() {
        while (!connections_.empty()) {
            connections_.back().Disconnect();
            connections_.pop_back();
        }
    }
    std::size_t Count() const { return connections_.size(); }

private:
    std::vector<Connection> connections_;
};

}  // namespace Quoriel
