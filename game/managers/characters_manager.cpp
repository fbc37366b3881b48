/*
 * Puts a player into the level after a reset: the PostReset handler calls CreatePlayer, which
 * takes one from the pool, places it at the spawn position, remembers it in a weak reference and
 * then announces it.
 */
#include "game/managers/characters_manager.h"

#include "appframe/events.h"
#include "framework/managers/pools_manager.h"
#include "game/entities/player.h"
#include "game/events.h"

namespace Quoriel::Application::Managers {

void CharactersManager::Initialize() {
    if (initialized_) {
        return;
    }
    initialized_ = true;
    connections_ += Quoriel::Events::PostReset.Connect(&CharactersManager::OnPostReset);
}

void CharactersManager::OnPostReset() {
    CreatePlayer();
}

Entities::Player& CharactersManager::CreatePlayer() {
    Entities::Player& created =
        Quoriel::Managers::PoolsManager::CreateElement<Entities::Player>([](Entities::Player& p) {
            p.SetRotation(glm::vec3(0.0f));
            p.SetPosition(spawnPosition);
        });
    player = created;
    // Called after the reference is set, so a listener that asks GetPlayer gets this player.
    Events::PlayerSpawned.Call();
    return created;
}

void CharactersManager::ResetForTests() {
    connections_.Clear();
    initialized_ = false;
    player.Reset();
}

}  // namespace Quoriel::Application::Managers
