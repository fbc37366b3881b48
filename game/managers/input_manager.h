#pragma once

#include "appframe/connection.h"

namespace Quoriel::Application::Managers {

// Listens to the per-frame event and does nothing with it yet: the place for input handling
// that is not the touch control's.
class InputManager {
public:
    static void Initialize();  // runs once; later calls do nothing
    static void OnUpdate() {}
    // Ends its subscriptions; the next Initialize subscribes again.
    static void ResetForTests() {
        connections_.Clear();
        initialized_ = false;
    }

private:
    static inline bool initialized_ = false;
    static inline StaticConnections connections_;
};

}  // namespace Quoriel::Application::Managers
