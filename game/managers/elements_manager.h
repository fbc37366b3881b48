#pragma once

namespace Quoriel::Application::Managers {

// Before every level reset: every pool of elements is cleared and every single copy of an
// element destroyed.
class ElementsManager {
public:
    static void Initialize();  // runs once; later calls do nothing
    static void OnPreReset();
    static void ResetForTests();

private:
    static inline bool initialized_ = false;
};

}  // namespace Quoriel::Application::Managers
