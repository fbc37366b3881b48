#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <variant>

namespace engine {

// The persistent preferences store: a flat map from keys to 32-bit integers, floats and strings,
// kept in one file. Writes are buffered until Save(), which replaces the file atomically
// (temporary file, fsync, rename), so a crash leaves either the old or the new store, never a
// mixture. A store that cannot be read at start is moved aside, kept for inspection, and the game
// starts from defaults.
class Preferences {
public:
    // The file the store uses; loads it now. Defaults to "prefs.json" in the data directory.
    static void Open(const std::string& path);
    static const std::string& Path();

    static bool HasKey(std::string_view key);
    // A key holds one kind of value; reading it as another kind gives the default.
    static int32_t GetInt(std::string_view key, int32_t defaultValue = 0);
    static float GetFloat(std::string_view key, float defaultValue = 0.0f);
    static std::string GetString(std::string_view key, std::string_view defaultValue = {});
    static void SetInt(std::string_view key, int32_t value);
    static void SetFloat(std::string_view key, float value);
    static void SetString(std::string_view key, std::string_view value);
    static void DeleteKey(std::string_view key);
    static void DeleteAll();
    // Writes pending changes to disk; false (and a logged error) when the file could not be
    // replaced, in which case the previous file stays as it was and the changes stay pending.
    static bool Save();
    static bool HasPendingChanges();
    // Called after every Save that reached the file, e.g. to copy the data directory to storage
    // the platform keeps elsewhere (the browser's). Null: none.
    static void SetSavedHook(void (*hook)());

private:
    using Value = std::variant<int32_t, float, std::string>;
    static void EnsureOpen();
    static void Load();
    static void Set(std::string_view key, Value value);
};

}  // namespace engine
