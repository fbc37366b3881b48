#pragma once

namespace Quoriel::Managers {

// Sets the tweening library up once and pauses and plays every animation with the application.
class TweensManager {
public:
    static void Initialize();  // runs once; later calls do nothing
    static void OnApplicationPaused(bool flag);
    static void OnApplicationResumed();
    static void ResetForTests();

private:
    static inline bool initialized_ = false;
};

}  // namespace Quoriel::Managers
