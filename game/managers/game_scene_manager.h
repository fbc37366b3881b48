#pragma once

// The game's SceneManager (Quoriel::Application::Managers): adds the touch control. Not the
// framework's ScenesManager (framework/managers/scenes_manager.h), which builds the fixed scene.

#include "appframe/connection.h"
#include "engine/core/object.h"
#include "game/entities/control.h"

namespace Quoriel::Application::Managers {

// Adds the touch control under the canvas when the application starts.
class SceneManager {
public:
    static void Initialize();  // runs once; later calls do nothing
    static void OnApplicationStarted();
    static Entities::Control* GetControl() { return control.Get(); }
    static void ResetForTests();

private:
    static inline bool initialized_ = false;
    static inline StaticConnections connections_;
    static inline engine::Weak<Entities::Control> control{};
};

}  // namespace Quoriel::Application::Managers
