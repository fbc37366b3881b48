#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace Quoriel::Managers {

// The one facade over the persistent preferences store. It keeps no state of its own; booleans
// are stored as 1 and 0 and only 1 reads as true. Writers call Save() right after writing.
class StorageManager {
public:
    static int32_t GetInt(std::string_view key, int32_t value = 0);
    static float GetFloat(std::string_view key, float value = 0.0f);
    static std::string GetString(std::string_view key, std::string_view value = {});
    static bool GetBool(std::string_view key, bool value = false);

    static void SetInt(std::string_view key, int32_t value);
    static void SetFloat(std::string_view key, float value);
    static void SetString(std::string_view key, std::string_view value);
    static void SetBool(std::string_view key, bool value);

    static void IncreaseInt(std::string_view key, int32_t value);
    static void DecreaseInt(std::string_view key, int32_t value);

    static void Remove(std::string_view key);
    static void Save();
    static void Clear();
};

}  // namespace Quoriel::Managers
