/*
 * Attaches the input handler to the per-frame update once, with a flag against double
 * subscription, and detaches it again for tests.
 */
#include "game/managers/input_manager.h"

#include "frame/events.h"

namespace Quoriel::Application::Managers {

void InputManager::Initialize() {
    if (initialized_) {
        return;
    }
    initialized_ = true;
    Quoriel::Events::Update += &InputManager::OnUpdate;
}

void InputManager::ResetForTests() {
    if (initialized_) {
        Quoriel::Events::Update -= &InputManager::OnUpdate;
    }
    initialized_ = false;
}

}  // namespace Quoriel::Application::Managers
