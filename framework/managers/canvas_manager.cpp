/*
 * Links the UI canvas to the UI camera once the director starts. Both references are filled
 * beforehand by ScenesManager; the handler only reads them.
 */
#include "framework/managers/canvas_manager.h"

#include "appframe/events.h"
#include "engine/render/camera.h"
#include "engine/ui/ui_canvas.h"
#include "framework/managers/camera_manager.h"

namespace Quoriel::Managers {

void CanvasManager::Initialize() {
    if (initialized_) {
        return;
    }
    initialized_ = true;
    connections_ += Events::DirectorStarted.Connect(&CanvasManager::OnDirectorStarted);
}

void CanvasManager::OnDirectorStarted() {
    Entities::Canvas* entity = canvas.Get();
    Entities::Camera* camera = CameraManager::ui.Get();
    // Either may be missing or destroyed; the canvas then keeps the camera setting it had.
    if (entity == nullptr || camera == nullptr) {
        return;
    }
    if (auto* engineCanvas = entity->Owner().GetComponentInChildren<engine::UICanvas>(true)) {
        engineCanvas->SetWorldCamera(camera->GetCamera());
    }
}

void CanvasManager::ResetForTests() {
    // Dropped together with the flag, so the next Initialize does not subscribe a second time.
    connections_.Clear();
    initialized_ = false;
    canvas.Reset();
}

}  // namespace Quoriel::Managers
