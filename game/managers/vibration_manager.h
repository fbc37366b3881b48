#pragma once

#include "appframe/connection.h"

namespace Quoriel::Application::Managers {

// A confirming heavy vibration when vibration is switched on.
class VibrationManager {
public:
    static void Initialize();

private:
    static inline bool initialized_ = false;
    static inline StaticConnections connections_;
};

}  // namespace Quoriel::Application::Managers
