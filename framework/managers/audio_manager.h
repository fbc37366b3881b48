#pragma once

#include "appframe/connection.h"

namespace Quoriel::Managers {

// Announces the channel states when the application starts, and pauses and resumes music with
// the application.
class AudioManager {
public:
    static void Initialize();  // runs once
    static void OnApplicationStarted();
    static void OnApplicationPaused(bool paused);
    static void OnApplicationResumed();

private:
    static inline bool initialized_ = false;
    static inline StaticConnections connections_;
};

}  // namespace Quoriel::Managers
