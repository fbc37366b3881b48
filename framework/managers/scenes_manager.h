#pragma once

#include "appframe/connection.h"

// The framework's ScenesManager (Quoriel::Managers): builds the fixed part of the scene. Not the
// game's SceneManager (game/managers/game_scene_manager.h), which adds the touch control.

#include <string_view>

namespace Quoriel::Managers {

// Builds the fixed part of the scene when the application starts in its first scene: the
// cameras and their stack, the canvas, the "Misc" templates and every presentation (under the
// canvas, in orderInParent order); the "Auto" templates once the application has loaded.
class ScenesManager {
public:
    static void Initialize();  // runs once; later calls do nothing
    static bool IsInitialized() { return initialized_; }

    static void InstantiateBaseScenePrefabs();
    static void InstantiateCamera();
    static void InstantiateCanvas();
    static void InstantiatePrefabs(std::string_view folder);
    static void InstantiatePresentations();
    static void CreateCameraStack();
    static void OnApplicationLoaded();
    static void ResetForTests();

private:
    static inline bool initialized_ = false;
    static inline StaticConnections connections_;
};

}  // namespace Quoriel::Managers
