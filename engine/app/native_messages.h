#pragma once

#include <string>

namespace engine {

// String messages from native code (phone plug-ins) to a named scene object. Any thread may
// send; the player loop delivers them on the main thread, between frames, in sending order, to
// every component of the first active object with that name (Component::OnMessage).
class NativeMessages {
public:
    static void Send(std::string objectName, std::string method, std::string argument);
    // Delivers everything sent so far; returns how many messages were delivered.
    static int Deliver();
    static void Clear();
};

}  // namespace engine
