#include "game/managers/levels_manager.h"

#include <algorithm>
#include <cmath>

#include "engine/assets/resources.h"
#include "frame/exception.h"
#include "framework/ads/publisher.h"
#include "framework/managers/storage_manager.h"
#include "game/entities/current_level.h"
#include "game/entities/player.h"
#include "game/events.h"
#include "game/flow/state_machines.h"
#include "game/managers/ad_manager.h"
#include "game/managers/characters_manager.h"
#include "game/managers/settings_manager.h"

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
    levelDatas = engine::Resources::LoadAll<Settings::LevelData>(levelDataFolder);
    Events::PreReset += &LevelsManager::OnPreReset;
    // The gameplay reads the level's flags through its view of the level in play.
    Entities::CurrentLevel::isStarted = &LevelsManager::IsCurrentLevelStarted;
    Entities::CurrentLevel::isFinished = &LevelsManager::IsCurrentLevelFinished;
    Entities::CurrentLevel::isSucceed = &LevelsManager::IsCurrentLevelSucceed;
    Events::PlayerLosed += &LevelsManager::OnPlayerLosed;
    Events::PlayerFinished += &LevelsManager::OnPlayerFinished;
    Events::DebugLevelSucceedRequested += &LevelsManager::OnPlayerFinished;
    Events::DebugLevelLoseRequested += &LevelsManager::OnPlayerLosed;
}

int LevelsManager::GetRepeatedLevelIndex() {
    const float count = static_cast<float>(levelDatas.size());
    if (count <= 0.0f) {
        return 0;
    }
    const float t = static_cast<float>(currentLevelIndex - 1);
    const float repeated = std::clamp(t - std::floor(t / count) * count, 0.0f, count);
    // Rounding can land a huge number on `count` itself; that is the last level's slot.
    return std::min(static_cast<int>(repeated), static_cast<int>(levelDatas.size()) - 1);
}

Settings::LevelData* LevelsManager::GetCurrentLevelData() {
    if (levelDatas.empty()) {
        throw Exception("There is no level data in the folder <b>" + std::string(levelDataFolder) +
                        "</b>; at least one level is needed");
    }
    return levelDatas[static_cast<size_t>(GetRepeatedLevelIndex())];
}

float LevelsManager::GetCurrentLevelProgress() {
    return PlayerProgressAlongPath();
}

void LevelsManager::OnPreReset() {
    previousLevelIndex = currentLevelIndex;
    currentLevelIndex = currentSavedLevelIndex;
    isCurrentLevelStarted = false;
    isCurrentLevelFinished = false;
    isCurrentLevelSucceed = false;
}

void LevelsManager::GlobalStateGameEnter() {
    if (!isCurrentLevelStarted) {
        PerformLevelStart();
    }
}

std::span<const Attributes::StateHandler> LevelsManager::StateHandlers() {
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

void LevelsManager::PerformLevelFailed() {
    isCurrentLevelSucceed = false;
    isCurrentLevelFinished = true;
    Events::LevelFailed.Call(currentLevelIndex, 0);
    Events::LevelFinished.Call(currentLevelIndex);
    BaseGlobalStateMachine::GetInstance().ChangeState<Controllers::GlobalStateMachine::Finish>();
}

void LevelsManager::ResetForTests() {
    if (initialized_) {
        Events::PreReset -= &LevelsManager::OnPreReset;
        Events::PlayerLosed -= &LevelsManager::OnPlayerLosed;
        Events::PlayerFinished -= &LevelsManager::OnPlayerFinished;
        Events::DebugLevelSucceedRequested -= &LevelsManager::OnPlayerFinished;
        Events::DebugLevelLoseRequested -= &LevelsManager::OnPlayerLosed;
    }
    initialized_ = false;
    levelDatas.clear();
    currentSavedLevelIndex = 1;
    currentLevelIndex = 0;
    previousLevelIndex = 0;
    isCurrentLevelStarted = false;
    isCurrentLevelFinished = false;
    isCurrentLevelSucceed = false;
}

void CurrencyManager::Initialize() {
    if (initialized_) {
        return;
    }
    initialized_ = true;
    Events::ApplicationLoaded += &CurrencyManager::OnApplicationLoaded;
    Events::PreReset += &CurrencyManager::OnPreReset;
    Events::LevelFinished += &CurrencyManager::OnLevelFinished;
}

void CurrencyManager::OnApplicationLoaded() {
    value = StorageManager::GetInt(currencyStorageKey, 0);
}

void CurrencyManager::OnLevelFinished(int /*level*/) {
    StorageManager::SetInt(currencyStorageKey, value);
    StorageManager::Save();
}

void CurrencyManager::Add(int32_t amount) {
    value += amount;
    Events::CurrencyChanged.Call();
}

void CurrencyManager::Remove(int32_t amount) {
    value -= amount;
    Events::CurrencyChanged.Call();
}

void CurrencyManager::ResetForTests() {
    if (initialized_) {
        Events::ApplicationLoaded -= &CurrencyManager::OnApplicationLoaded;
        Events::PreReset -= &CurrencyManager::OnPreReset;
        Events::LevelFinished -= &CurrencyManager::OnLevelFinished;
    }
    initialized_ = false;
    value = 0;
    valueDuringLevel = 0;
}

}  // namespace Quoriel::Application::Managers
