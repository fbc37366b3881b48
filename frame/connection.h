#pragma once

#include "frame/event_handle.h"
#include "frame/i_event.h"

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

private:
    IEvent* event_ = nullptr;
    EventHandle handle_;
};

}  // namespace Quoriel
