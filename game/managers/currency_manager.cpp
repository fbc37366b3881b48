#include "game/managers/currency_manager.h"

#include "framework/managers/storage_manager.h"
#include "game/events.h"

namespace Quoriel::Application::Managers {

using Quoriel::Managers::StorageManager;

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
