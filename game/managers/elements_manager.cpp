/*
 * Clears pooled and singly created elements at pre-reset, so that the level built during the reset
 * starts without the old ones. Initialize subscribes the handler once, and ResetForTests removes
 * it and allows Initialize to run again.
 */
#include "game/managers/elements_manager.h"

#include "frame/events.h"
#include "framework/managers/pools_manager.h"
#include "framework/managers/prefabs_manager.h"
#include "game/entities/element.h"

namespace Quoriel::Application::Managers {

void ElementsManager::Initialize() {
    if (initialized_) {
        return;
    }
    initialized_ = true;
    Quoriel::Events::PreReset += &ElementsManager::OnPreReset;
}

void ElementsManager::OnPreReset() {
    Quoriel::Managers::PoolsManager::ClearPools<Entities::Element>();
    Quoriel::Managers::PrefabsManager::ClearPrefabs<Entities::Element>();
}

void ElementsManager::ResetForTests() {
    if (initialized_) {
        Quoriel::Events::PreReset -= &ElementsManager::OnPreReset;
    }
    initialized_ = false;
}

}  // namespace Quoriel::Application::Managers
