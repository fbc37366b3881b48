#pragma once

namespace Quoriel::Application::Managers {

// A confirming heavy vibration when vibration is switched on.
class VibrationManager {
public:
    static void Initialize();

private:
    static inline bool initialized_ = false;
};

}  // namespace Quoriel::Application::Managers
