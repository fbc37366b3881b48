#include "game/managers/levels_manager.h"

#include <cstdint>

#include "appframe/exception.h"
#include "engine/assets/resources.h"
#include "engine/core/log.h"
#include "framework/ads/publisher.h"
#include "framework/managers/storage_manager.h"
#include "game/entities/current_level.h"
#include "game/entities/player.h"
#include "game/events.h"
#include "game/flow/state_machines.h"
#include "game/managers/ad_manager.h"
#include "game/managers/characters_manager.h"
#include "game/managers/game_settings_manager.h"
#include "game/managers/generation_manager.h"

namespace Quoriel::Application::Managers {

namespace {

using Quoriel::Managers::StorageManager;

// The player's progress along the track; 0 without a player.
float PlayerProgressAlongPath() {
    Entities::Player* player = CharactersManager::GetPlayer();
    return player != nullptr ? player->GetProgressAlongPath() : 0.0f;
}

// The publisher's aggressive-promotion switch: the facade calls the adapter's hook and announces
// it.
void EnableAggressivePromotion() {
    Publisher::EnableAggressivePromotion();
}

}  // namespace

void LevelsManager::Initialize() {
    if (initialized_) {
        return;
    }
    initialized_ = true;
    AdManager::currentLevel = &LevelsManager::GetCurrentLevelIndex;
    currentSavedLevelIndex = StorageManager::GetInt(levelStorageKey, 1);
    levelDatas = engine::Resources::LoadEach<Settings::LevelData>(levelDataFolder);
    // A file that could not be read (said as it loaded) keeps its level number: the next level
    // that loaded plays in its place, so the later levels still play their own templates.
    for (size_t i = 0; i < levelDatas.size(); ++i) {
        for (size_t k = 1; levelDatas[i] == nullptr && k < levelDatas.size(); ++k) {
            levelDatas[i] = levelDatas[(i + k) % levelDatas.size()];
        }
    }
    if (!levelDatas.empty() && levelDatas.front() == nullptr) {
        levelDatas.clear();  // none loaded
    }
    // Templates are checked as their levels come up; the room for it is taken now.
    checked_.assign(levelDatas.size(), false);
    canEnd_.clear();
    canEnd_.reserve(levelDatas.size());
    connections_ += Events::PreReset.Connect(&LevelsManager::OnPreReset);
    // The gameplay reads the level's flags through its view of the level in play.
    Entities::CurrentLevel::isStarted = &LevelsManager::IsCurrentLevelStarted;
    Entities::CurrentLevel::isFinished = &LevelsManager::IsCurrentLevelFinished;
    Entities::CurrentLevel::isSucceed = &LevelsManager::IsCurrentLevelSucceed;
    connections_ += Events::PlayerLosed.Connect(&LevelsManager::OnPlayerLosed);
    connections_ += Events::PlayerFinished.Connect(&LevelsManager::OnPlayerFinished);
    connections_ += Events::DebugLevelSucceedRequested.Connect(&LevelsManager::OnPlayerFinished);
    connections_ += Events::DebugLevelLoseRequested.Connect(&LevelsManager::OnPlayerLosed);
}

int LevelsManager::GetRepeatedLevelIndex() {
    const auto count = static_cast<int64_t>(levelDatas.size());
    if (count == 0) {
        return 0;
    }
    // In 64 bits: the number before the lowest level number does not fit in 32. The remainder
    // is brought into 0 .. count - 1, so numbers below 1 count back from the last level.
    const int64_t remainder = (static_cast<int64_t>(currentLevelIndex) - 1) % count;
    return static_cast<int>(remainder < 0 ? remainder + count : remainder);
}

namespace {

[[noreturn]] void NoLevelData() {
    throw Exception("There is no level data in the folder <b>" +
                    std::string(LevelsManager::levelDataFolder) +
                    "</b>; at least one level is needed");
}

}  // namespace

Settings::LevelData* LevelsManager::GetCurrentLevelData() {
    if (levelDatas.empty()) {
        NoLevelData();
    }
    const auto index = static_cast<size_t>(GetRepeatedLevelIndex());
    if (!checked_[index]) {
        // The first level from here on whose run can end plays in this place.
        const size_t count = levelDatas.size();
        Settings::LevelData* playable = nullptr;
        for (size_t k = 0; k < count && playable == nullptr; ++k) {
            Settings::LevelData* data = levelDatas[(index + k) % count];
            if (CanEnd(*data)) {
                playable = data;
            }
        }
        if (playable == nullptr) {
            NoLevelData();  // as when none loaded: no level can be played
        }
        levelDatas[index] = playable;
        checked_[index] = true;
    }
    return levelDatas[index];
}

bool LevelsManager::CanEnd(Settings::LevelData& data) {
    for (const auto& [judged, verdict] : canEnd_) {
        if (judged == &data) {
            return verdict;
        }
    }
    bool verdict = true;
    if (const engine::TemplateAsset* prefab = data.prefab.Get(); prefab != nullptr) {
        if (const std::string unending = GenerationManager::UnendingLevel(*prefab);
            !unending.empty()) {
            engine::Log::Error("{}; the next level plays in its place", unending);
            verdict = false;
        }
    }
    canEnd_.emplace_back(&data, verdict);
    return verdict;
}

void LevelsManager::PrefetchNextLevel() {
    if (levelDatas.empty()) {
        return;
    }
    const size_t next = (static_cast<size_t>(GetRepeatedLevelIndex()) + 1) % levelDatas.size();
    levelDatas[next]->prefab.Prefetch();
}

float LevelsManager::GetCurrentLevelProgress() {
    return PlayerProgressAlongPath();
}

void LevelsManager::OnPreReset() {
    previousLevelIndex = currentLevelIndex;
    // The saved index is taken over only here. After a win on level 3 it is 4 while the current
    // one is still 3; after a loss both are equal and the same level is played again.
    currentLevelIndex = currentSavedLevelIndex;
    isCurrentLevelStarted = false;
    isCurrentLevelFinished = false;
    isCurrentLevelSucceed = false;
}

void LevelsManager::GlobalStateGameEnter() {
    // The game state can be entered more than once in a level; the flag keeps LevelStarted to one
    // call until pre-reset clears it.
    if (!isCurrentLevelStarted) {
        PerformLevelStart();
    }
}

std::span<const Attributes::StateHandler> LevelsManager::StateHandlers() {
    // The array is static because the returned span only points at it and must stay valid after
    // the return.
    static constexpr Attributes::StateHandler handlers[] = {
        FLOSS_GLOBAL_STATE_HANDLER(LevelsManager, GlobalStateGameEnter),
    };
    return handlers;
}

void LevelsManager::PerformLevelStart() {
    isCurrentLevelStarted = true;
    Events::LevelStarted.Call(currentLevelIndex);
}

void LevelsManager::PerformLevelFinish(bool isSucceed) {
    // The first result stands: a loss reported after a win, or the reverse, is ignored until the
    // next pre-reset.
    if (isCurrentLevelFinished) {
        return;
    }
    if (isSucceed) {
        PerformLevelSucceed();
    } else {
        PerformLevelFailed();
    }
}

void LevelsManager::PerformLevelSucceed() {
    isCurrentLevelSucceed = true;
    isCurrentLevelFinished = true;
    currentSavedLevelIndex = GetNextLevelIndex(currentSavedLevelIndex);
    StorageManager::SetInt(levelStorageKey, currentSavedLevelIndex);
    StorageManager::Save();
    Events::LevelSucceed.Call(currentLevelIndex, 0);
    Events::LevelFinished.Call(currentLevelIndex);
    BaseGlobalStateMachine::GetInstance().ChangeState<Controllers::GlobalStateMachine::Finish>();
    const Settings::Application* settings = SettingsManager::settings();
    if (settings != nullptr && currentLevelIndex == settings->rateLevel) {
        EnableAggressivePromotion();
    }
}

// The saved index is left alone, so the next reset brings the same level back.
void LevelsManager::PerformLevelFailed() {
    isCurrentLevelSucceed = false;
    isCurrentLevelFinished = true;
    Events::LevelFailed.Call(currentLevelIndex, 0);
    Events::LevelFinished.Call(currentLevelIndex);
    BaseGlobalStateMachine::GetInstance().ChangeState<Controllers::GlobalStateMachine::Finish>();
}

void LevelsManager::ResetForTests() {
    connections_.Clear();
    initialized_ = false;
    levelDatas.clear();
    checked_.clear();
    canEnd_.clear();
    currentSavedLevelIndex = 1;
    currentLevelIndex = 0;
    previousLevelIndex = 0;
    isCurrentLevelStarted = false;
    isCurrentLevelFinished = false;
    isCurrentLevelSucceed = false;
}

}  // namespace Quoriel::Application::Managers
