#pragma once

#include "appframe/connection.h"

namespace Quoriel::Application::Managers {

// Before every level reset: every pool of elements is cleared and every single copy of an
// element destroyed.
class ElementsManager {
public:
    static void Initialize();  // runs once; later calls do nothing
    static void OnPreReset();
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
