/*
 * Forwards typed reads and writes to the preferences store, adding only the coding of booleans as
 * integers and the read-then-write steps of the counters. Writes are not followed by a save here,
 * except in Clear, so callers can batch changes before one Save.
 */
#include "framework/managers/storage_manager.h"

#include "engine/prefs/preferences.h"

namespace Quoriel::Managers {

using engine::Preferences;

int32_t StorageManager::GetInt(std::string_view key, int32_t value) {
    return Preferences::GetInt(key, value);
}

float StorageManager::GetFloat(std::string_view key, float value) {
    return Preferences::GetFloat(key, value);
}

std::string StorageManager::GetString(std::string_view key, std::string_view value) {
    return Preferences::GetString(key, value);
}

// The default travels as 1 or 0 through the same comparison. A stored 2 reads as false even when
// the default is true.
bool StorageManager::GetBool(std::string_view key, bool value) {
    return Preferences::GetInt(key, value ? 1 : 0) == 1;
}

void StorageManager::SetInt(std::string_view key, int32_t value) {
    Preferences::SetInt(key, value);
}

void StorageManager::SetFloat(std::string_view key, float value) {
    Preferences::SetFloat(key, value);
}

void StorageManager::SetString(std::string_view key, std::string_view value) {
    Preferences::SetString(key, value);
}

void StorageManager::SetBool(std::string_view key, bool value) {
    Preferences::SetInt(key, value ? 1 : 0);
}

// A missing key counts as 0: adding 3 gives 3, while a stored 5 becomes 8. The sum must fit in
// int32_t.
void StorageManager::IncreaseInt(std::string_view key, int32_t value) {
    Preferences::SetInt(key, Preferences::GetInt(key, 0) + value);
}

void StorageManager::DecreaseInt(std::string_view key, int32_t value) {
    Preferences::SetInt(key, Preferences::GetInt(key, 0) - value);
}

void StorageManager::Remove(std::string_view key) {
    Preferences::DeleteKey(key);
}

void StorageManager::Save() {
    Preferences::Save();
}

void StorageManager::Clear() {
    Preferences::DeleteAll();
    Preferences::Save();
}

}  // namespace Quoriel::Managers
