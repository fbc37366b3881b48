/*
 * Puts the fixed scene together from templates and fills the camera and canvas references that
 * other managers read. The order counts: the main camera comes before the UI camera that is
 * stacked on it, and the canvas before the presentations parented to it. Director decides at
 * Initialize whether this set-up runs; the "Auto" templates wait for ApplicationLoaded in either
 * case.
 */
#include "framework/managers/scenes_manager.h"

#include <algorithm>

#include "appframe/director.h"
#include "appframe/events.h"
#include "appframe/presentation.h"
#include "engine/render/camera.h"
#include "framework/managers/camera_manager.h"
#include "framework/managers/canvas_manager.h"
#include "framework/managers/prefabs_manager.h"

namespace Quoriel::Managers {

using Entities::Node;

void ScenesManager::Initialize() {
    if (initialized_) {
        return;
    }
    initialized_ = true;
    // The scene set-up uses the canvas and template managers before their turn in the boot.
    CanvasManager::Initialize();
    PrefabsManager::Initialize();
    connections_ += Events::ApplicationLoaded.Connect(&ScenesManager::OnApplicationLoaded);
    if (Directors::Director::IsDefaultInitialisationNeeded()) {
        InstantiateBaseScenePrefabs();
    }
}

void ScenesManager::InstantiateBaseScenePrefabs() {
    InstantiateCamera();
    InstantiateCanvas();
    InstantiatePrefabs("Misc");
    InstantiatePresentations();
}

void ScenesManager::InstantiateCamera() {
    CameraManager::camera = PrefabsManager::Instantiate<Entities::Camera>("Cameras/camera.main");
    CreateCameraStack();
}

// Needs CameraManager::camera set beforehand. If either entity has no engine camera, the two stay
// unstacked and no error is raised.
void ScenesManager::CreateCameraStack() {
    Entities::Camera& ui = PrefabsManager::Instantiate<Entities::Camera>("Cameras/camera.ui");
    CameraManager::ui = ui;
    Entities::Camera* camera = CameraManager::camera.Get();
    engine::Camera* main = camera != nullptr ? camera->GetCamera() : nullptr;
    engine::Camera* overlay = ui.GetCamera();
    if (main != nullptr && overlay != nullptr) {
        main->AddToStack(*overlay);
    }
}

// Takes the first Canvas template found under "Prefabs"; with none, an index error ends the set-up
// here.
void ScenesManager::InstantiateCanvas() {
    CanvasManager::canvas = PrefabsManager::Instantiate<Entities::Canvas>();
}

void ScenesManager::InstantiatePrefabs(std::string_view folder) {
    // The folder is relative to "Prefabs", so "Misc" reads "Prefabs/Misc". Each call makes new
    // copies.
    for (Node* reference : PrefabsManager::GetPrefabs<Node>({std::string(folder)})) {
        PrefabsManager::Instantiate(*reference);
    }
}

void ScenesManager::InstantiatePresentations() {
    std::vector<Presentations::Presentation*> references;
    for (auto* reference : PrefabsManager::GetPrefabs<Presentations::Presentation>()) {
        references.push_back(reference);
    }
    // Stable, so equal orders keep the order in which they were found: 2, 0, 2 becomes 0, then the
    // first 2, then the second.
    std::stable_sort(references.begin(), references.end(),
                     [](auto* a, auto* b) { return a->OrderInParent() < b->OrderInParent(); });
    for (Presentations::Presentation* reference : references) {
        Presentations::Presentation& copy = PrefabsManager::Instantiate(*reference);
        copy.SetParent(CanvasManager::canvas.Get(), false);
    }
}

void ScenesManager::OnApplicationLoaded() {
    InstantiatePrefabs("Auto");
}

// Forgets the references without destroying the entities; the canvas reference is left to
// CanvasManager::ResetForTests.
void ScenesManager::ResetForTests() {
    connections_.Clear();
    initialized_ = false;
    CameraManager::camera.Reset();
    CameraManager::ui.Reset();
}

}  // namespace Quoriel::Managers
