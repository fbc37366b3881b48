#include "game/managers/generation_manager.h"

#include <string>

#include "appframe/events.h"
#include "appframe/exception.h"
#include "engine/assets/template_asset.h"
#include "framework/managers/prefabs_manager.h"
#include "game/entities/current_level.h"
#include "game/entities/girl.h"
#include "game/entities/interactables.h"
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
    engine::TemplateAsset* prefab = data != nullptr ? data->prefab.Get() : nullptr;
    Generation::Level* reference = nullptr;
    if (prefab != nullptr && prefab->Root() != nullptr) {
        reference = prefab->Root()->GetComponent<Generation::Level>();
    }
    if (reference == nullptr) {
        throw Exception("The level data <b>" + (data != nullptr ? data->Path() : std::string()) +
                        "</b> names no level template (a template with a Level at its root)");
    }
    if (const std::string unending = UnendingLevel(*prefab); !unending.empty()) {
        throw Exception(unending);
    }
    Generation::Level& made = Quoriel::Managers::PrefabsManager::Instantiate(*reference);
    level = made;
    Entities::CurrentLevel::SetRoot(&made);
    // Parsed on a worker while this level plays, so the next switch mostly builds.
    LevelsManager::PrefetchNextLevel();
}

std::string GenerationManager::UnendingLevel(const engine::TemplateAsset& prefab) {
    // A damaged template (one cut short, say) can still build a level that no run ends: the
    // runner never reaches a finish line, or reaches it with no hand there to judge the candy.
    engine::SceneObject* root = prefab.Root();
    if (root == nullptr) {
        return {};  // said by the caller: no level template at all
    }
    if (root->GetComponentInChildren<Entities::FinishLineTrigger>(true) == nullptr) {
        return "The level template <b>" + prefab.Path() +
               "</b> has no finish line: its run would never end";
    }
    const Entities::Girl* girl = root->GetComponentInChildren<Entities::Girl>(true);
    if (girl == nullptr || girl->Owner().GetComponentInChildren<Entities::Hand>(true) == nullptr) {
        return "The level template <b>" + prefab.Path() +
               "</b> has no girl with a hand to judge the candy: its run would never end";
    }
    return {};
}

void GenerationManager::ResetForTests() {
    connections_.Clear();
    initialized_ = false;
    level.Reset();
}

}  // namespace Quoriel::Application::Managers
