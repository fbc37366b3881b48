/*
 * Keeps the balance in memory and copies it to storage. The stored number replaces it once the
 * application has loaded. Add and Remove change memory only and announce the change, so it
 * outlasts a restart only after Save, which each level end calls.
 */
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
    connections_ += Events::ApplicationLoaded.Connect(&CurrencyManager::OnApplicationLoaded);
    connections_ += Events::PreReset.Connect(&CurrencyManager::OnPreReset);
    connections_ += Events::LevelFinished.Connect(&CurrencyManager::OnLevelFinished);
}

void CurrencyManager::OnApplicationLoaded() {
    value = StorageManager::GetInt(currencyStorageKey, 0);
}

void CurrencyManager::OnLevelFinished(int /*level*/) {
    Save();
}

void CurrencyManager::Save() {
    StorageManager::SetInt(currencyStorageKey, value);
    StorageManager::Save();
}

void CurrencyManager::Add(int32_t amount) {
    value += amount;
    Events::CurrencyChanged.Call();
}

void CurrencyManager::Remove(int32_t amount) {
    // Nothing stops at zero here: taking 30 from 20 leaves -10, so callers check the balance
    // first.
    value -= amount;
    Events::CurrencyChanged.Call();
}

void CurrencyManager::ResetForTests() {
    connections_.Clear();
    initialized_ = false;
    value = 0;
    valueDuringLevel = 0;
}

}  // namespace Quoriel::Application::Managers
