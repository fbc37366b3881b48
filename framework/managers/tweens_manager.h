#pragma once

#include "appframe/connection.h"

namespace Quoriel::Managers {

// Sets the tweening library up once and pauses and plays every animation with the application.
class TweensManager {
public:
    static void Initialize();  // runs once; later calls do nothing
    static void OnApplicationPaused(bool flag);
    static void OnApplicationResumed();
    // Ends its subscriptions; the next Initialize subscribes again.
    static void ResetForTests() {
        connections_.Clear();
        initialized_ = false;
    }

private:
    static inline bool initialized_ = false;
    static inline StaticConnections connections_;
};

}  // namespace Quoriel::Managers
