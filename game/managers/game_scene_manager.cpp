/*
 * Makes the touch control and the game's sound object when the application starts. The control
 * goes under the canvas and is remembered for GetControl through a weak reference, which does not
 * keep it alive. Initialize must therefore run before ApplicationStarted is raised.
 */
#include "game/managers/game_scene_manager.h"

#include "appframe/events.h"
#include "entities/text.h"
#include "framework/managers/canvas_manager.h"
#include "framework/managers/prefabs_manager.h"
#include "game/effects/game_sounds.h"
#include "game/entities/control.h"

namespace Quoriel::Application::Managers {

void SceneManager::Initialize() {
    if (initialized_) {
        return;
    }
    initialized_ = true;
    connections_ +=
        Quoriel::Events::ApplicationStarted.Connect(&SceneManager::OnApplicationStarted);
}

void SceneManager::OnApplicationStarted() {
    Entities::Control& created =
        Quoriel::Managers::PrefabsManager::Instantiate<Entities::Control>();
    created.SetParent(Quoriel::Managers::CanvasManager::canvas.Get(), false);
    control = created;
    // The game's sounds follow the events from now on; the object lives as long as the scene.
    Quoriel::Managers::PrefabsManager::Instantiate<Effects::GameSounds>();
}

void SceneManager::ResetForTests() {
    connections_.Clear();
    initialized_ = false;
    // Drops the reference only; the control itself is not destroyed here.
    control.Reset();
}

}  // namespace Quoriel::Application::Managers
