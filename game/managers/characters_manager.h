#pragma once

#include <glm/vec3.hpp>

#include "appframe/connection.h"
#include "engine/core/object.h"
#include "game/entities/player.h"

namespace Quoriel::Application::Managers {

// Takes a new player from its pool after every level reset.
class CharactersManager {
public:
    static inline glm::vec3 spawnPosition{-4.75f, 0.0f, 0.0f};

    static void Initialize();  // runs once; later calls do nothing
    static Entities::Player& CreatePlayer();
    static bool HasPlayer() { return player.Get() != nullptr; }
    static Entities::Player* GetPlayer() { return player.Get(); }
    static void ResetForTests();

private:
    static void OnPostReset();

    static inline bool initialized_ = false;
    static inline StaticConnections connections_;
    static inline engine::Weak<Entities::Player> player{};
};

}  // namespace Quoriel::Application::Managers
