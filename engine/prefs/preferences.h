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
// mixture; each process writes its own temporary file, and those left behind by a process that
// no longer runs are removed on Open. A store that does not parse is moved aside, kept for
// inspection, and the game starts from defaults; one that cannot be read at all (permissions, an
// I/O error) is left as it is and never saved over while this store is open; an entry it cannot
// hold (a number outside its range) costs only that key. Values the file could not carry back (a
// float that is not finite, text that is not UTF-8) are refused when set. The process that opens
// a store first holds an advisory lock on "<store>.lock" until it closes it; another copy of the
// game opening it meanwhile reads it, says so once and never saves.
class Preferences {
public:
    // The file the store uses; loads it now. Defaults to "prefs.json" in the data directory.
    static void Open(const std::string& path);
    static const std::string& Path();
    // Gives the store up (pending changes are dropped) and lets another process open it; the
    // next use opens the default file again.
    static void Close();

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
    // Writes pending changes to disk; false when the file could not be replaced (or is left as it
    // is, as said on opening), in which case the previous file stays as it was and the changes
    // stay pending. A failure is logged as an
    // error once per kind (full disk, no permission...) until a save succeeds again.
    static bool Save();
    // Whether the store's directory can be written, trying it now; when it cannot, says once
    // that progress will not be kept (later saves failing the same way stay quiet). False, with
    // nothing more said, for a store left as it is (unreadable, or held by another copy).
    static bool CheckWritable();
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
