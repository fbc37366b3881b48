#include "game/managers/generation_manager.h"

#include <string>

#include "appframe/events.h"
#include "appframe/exception.h"
#include "engine/assets/template_asset.h"
#include "framework/managers/prefabs_manager.h"
#include "game/entities/current_level.h"
#include "game/entities/girl.h"
#include "game/entities/player.h"
#include "game/managers/levels_manager.h"

namespace Quoriel::Application::Managers {

void GenerationManager::Initialize() {
    if (initialized_) {
        return;
    }
    initialized_ = true;
    // The girl of the level's finish block catches and judges the candy.
    Entities::Player::finishSequence = &Entities::PlayFinishSequence;
    connections_ += Quoriel::Events::PreReset.Connect(&GenerationManager::OnPreReset);
    connections_ += Quoriel::Events::Reset.Connect(&GenerationManager::CreateLevel);
}

void GenerationManager::OnPreReset() {
    Quoriel::Managers::PrefabsManager::ClearPrefabs<Generation::Level>();
    level.Reset();
}

void GenerationManager::CreateLevel() {
    if (!enabled) {
        return;
    }
    Settings::LevelData* data = LevelsManager::GetCurrentLevelData();
    engine::TemplateAsset* prefab = data != nullptr ? data->prefab : nullptr;
    Generation::Level* reference = nullptr;
    if (prefab != nullptr && prefab->Root() != nullptr) {
        reference = prefab->Root()->GetComponent<Generation::Level>();
    }
    if (reference == nullptr) {
        throw Exception("The level data <b>" + (data != nullptr ? data->Path() : std::string()) +
                        "</b> names no level template (a template with a Level at its root)");
    }
    Generation::Level& made = Quoriel::Managers::PrefabsManager::Instantiate(*reference);
    level = made;
    Entities::CurrentLevel::SetRoot(&made);
}

void GenerationManager::ResetForTests() {
    connections_.Clear();
    initialized_ = false;
    level.Reset();
}

}  // namespace Quoriel::Application::Managers
