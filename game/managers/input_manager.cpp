/*
 * Connects the empty per-frame handler to Update once; after ResetForTests, Initialize can connect
 * it again.
 */
#include "game/managers/input_manager.h"

#include "appframe/events.h"

namespace Quoriel::Application::Managers {

void InputManager::Initialize() {
    if (initialized_) {
        return;
    }
    initialized_ = true;
    connections_ += Quoriel::Events::Update.Connect(&InputManager::OnUpdate);
}

}  // namespace Quoriel::Application::Managers
