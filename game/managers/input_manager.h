#pragma once

namespace Quoriel::Application::Managers {

// Listens to the per-frame event and does nothing with it yet: the place for input handling
// that is not the touch control's.
class InputManager {
public:
    static void Initialize();  // runs once; later calls do nothing
    static void OnUpdate() {}
    static void ResetForTests();

private:
    static inline bool initialized_ = false;
};

}  // namespace Quoriel::Application::Managers
