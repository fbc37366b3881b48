/*
 * Clears the element pools and the single element copies at PreReset, so that elements of the
 * level that has ended are gone before the reset goes on.
 */
#include "game/managers/elements_manager.h"

#include "appframe/events.h"
#include "framework/managers/pools_manager.h"
#include "framework/managers/prefabs_manager.h"
#include "game/entities/element.h"

namespace Quoriel::Application::Managers {

void ElementsManager::Initialize() {
    if (initialized_) {
        return;
    }
    initialized_ = true;
    connections_ += Quoriel::Events::PreReset.Connect(&ElementsManager::OnPreReset);
}

void ElementsManager::OnPreReset() {
    Quoriel::Managers::PoolsManager::ClearPools<Entities::Element>();
    Quoriel::Managers::PrefabsManager::ClearPrefabs<Entities::Element>();
}

}  // namespace Quoriel::Application::Managers
