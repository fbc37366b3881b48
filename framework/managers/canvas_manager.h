#pragma once

#include "appframe/connection.h"
#include "entities/text.h"

namespace Quoriel::Managers {

// The UI canvas entity; on DirectorStarted its canvas renders with the UI camera.
class CanvasManager {
public:
    static void Initialize();  // runs once; later calls do nothing
    static void OnDirectorStarted();
    static void ResetForTests();

    static inline engine::Weak<Entities::Canvas> canvas{};  // null once destroyed

private:
    static inline bool initialized_ = false;
    static inline StaticConnections connections_;
};

}  // namespace Quoriel::Managers
