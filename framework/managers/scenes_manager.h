#pragma once

#include <string_view>

#include "framework/entities/text.h"

namespace Quoriel::Managers {

// The main and the UI camera entities, once the scene manager made them; null once destroyed.
class CameraManager {
public:
    static inline engine::Weak<Entities::Camera> camera{};
    static inline engine::Weak<Entities::Camera> ui{};
};

// The UI canvas entity; on DirectorStarted its canvas renders with the UI camera.
class CanvasManager {
public:
    static void Initialize();  // runs once; later calls do nothing
    static void OnDirectorStarted();
    static void ResetForTests();

    static inline engine::Weak<Entities::Canvas> canvas{};  // null once destroyed

private:
    static inline bool initialized_ = false;
};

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
};

}  // namespace Quoriel::Managers
