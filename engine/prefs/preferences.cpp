#include "engine/prefs/preferences.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/app/application.h"
#include "engine/core/log.h"

namespace engine {

namespace fs = std::filesystem;

namespace {

struct Store {
    std::string path;
    std::map<std::string, std::variant<int32_t, float, std::string>, std::less<>> values;
    bool open = false;
    bool dirty = false;
};

// Outside the store: opening another file keeps it.
void (*savedHook)() = nullptr;

Store& S() {
    static Store store;
    return store;
}

// The file holds {"version": 1, "values": {key: {"int"|"float"|"string": value}}}: the kind is
// explicit so a float that happens to be whole stays a float.
std::string Serialize(const Store& s) {
    nlohmann::ordered_json values = nlohmann::ordered_json::object();
    for (const auto& [key, value] : s.values) {
        if (const auto* i = std::get_if<int32_t>(&value)) {
            values[key] = {{"int", *i}};
        } else if (const auto* f = std::get_if<float>(&value)) {
            values[key] = {{"float", *f}};
        } else {
            values[key] = {{"string", std::get<std::string>(value)}};
        }
    }
    nlohmann::ordered_json doc = {{"version", 1}, {"values", values}};
    return doc.dump(1);
}

// Throws with a reason when the text is not a store.
void Parse(const std::string& text, Store& s) {
    const nlohmann::json doc = nlohmann::json::parse(text);
    if (!doc.is_object() || !doc.contains("values") || !doc["values"].is_object()) {
        throw std::runtime_error("not a preferences store (no \"values\" object)");
    }
    for (const auto& [key, entry] : doc["values"].items()) {
        if (!entry.is_object() || entry.size() != 1) {
            throw std::runtime_error("bad entry for key '" + key + "'");
        }
        if (entry.contains("int") && entry["int"].is_number_integer()) {
            s.values[key] = entry["int"].get<int32_t>();
        } else if (entry.contains("float") && entry["float"].is_number()) {
            s.values[key] = entry["float"].get<float>();
        } else if (entry.contains("string") && entry["string"].is_string()) {
            s.values[key] = entry["string"].get<std::string>();
        } else {
            throw std::runtime_error("bad entry for key '" + key + "'");
        }
    }
}

bool WriteAll(int fd, const std::string& data) {
    size_t done = 0;
    while (done < data.size()) {
        ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

}  // namespace

void Preferences::Open(const std::string& path) {
    Store& s = S();
    s = Store{};
    s.path = path;
    s.open = true;
    Load();
}

const std::string& Preferences::Path() {
    EnsureOpen();
    return S().path;
}

void Preferences::EnsureOpen() {
    if (!S().open) {
        Open((fs::path(Application::PersistentDataPath()) / "prefs.json").string());
    }
}

void Preferences::Load() {
    Store& s = S();
    std::error_code ec;
    if (!fs::exists(s.path, ec)) {
        return;  // a first run: defaults everywhere
    }
    std::ifstream in(s.path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    try {
        if (!in) {
            throw std::runtime_error(std::strerror(errno));
        }
        Parse(text.str(), s);
    } catch (const std::exception& e) {
        s.values.clear();
        const auto stamp = std::chrono::duration_cast<std::chrono::seconds>(
                               std::chrono::system_clock::now().time_since_epoch())
                               .count();
        std::string aside = s.path + ".corrupt-" + std::to_string(stamp);
        for (int n = 1; fs::exists(aside, ec); ++n) {
            aside = s.path + ".corrupt-" + std::to_string(stamp) + "-" + std::to_string(n);
        }
        fs::rename(s.path, aside, ec);
        if (ec) {
            Log::Error(
                "The preferences store {} cannot be read ({}) nor moved aside to {} ({}); "
                "starting from defaults without overwriting it until the next save",
                s.path, e.what(), aside, ec.message());
        } else {
            Log::Error(
                "The preferences store {} cannot be read ({}); it was moved to {} and the "
                "game starts from defaults",
                s.path, e.what(), aside);
        }
    }
}

bool Preferences::HasKey(std::string_view key) {
    EnsureOpen();
    return S().values.find(key) != S().values.end();
}

namespace {
template <class T>
const T* Find(std::string_view key) {
    auto& values = S().values;
    auto it = values.find(key);
    return it == values.end() ? nullptr : std::get_if<T>(&it->second);
}
}  // namespace

int32_t Preferences::GetInt(std::string_view key, int32_t defaultValue) {
    EnsureOpen();
    const int32_t* v = Find<int32_t>(key);
    return v ? *v : defaultValue;
}

float Preferences::GetFloat(std::string_view key, float defaultValue) {
    EnsureOpen();
    const float* v = Find<float>(key);
    return v ? *v : defaultValue;
}

std::string Preferences::GetString(std::string_view key, std::string_view defaultValue) {
    EnsureOpen();
    const std::string* v = Find<std::string>(key);
    return v ? *v : std::string(defaultValue);
}

void Preferences::Set(std::string_view key, Value value) {
    EnsureOpen();
    auto& values = S().values;
    if (auto it = values.find(key); it != values.end()) {
        it->second = std::move(value);
    } else {
        values.emplace(std::string(key), std::move(value));
    }
    S().dirty = true;
}

void Preferences::SetInt(std::string_view key, int32_t value) {
    Set(key, value);
}
void Preferences::SetFloat(std::string_view key, float value) {
    Set(key, value);
}
void Preferences::SetString(std::string_view key, std::string_view value) {
    Set(key, std::string(value));
}

void Preferences::DeleteKey(std::string_view key) {
    EnsureOpen();
    auto& values = S().values;
    if (auto it = values.find(key); it != values.end()) {
        values.erase(it);
        S().dirty = true;
    }
}

void Preferences::DeleteAll() {
    EnsureOpen();
    S().values.clear();
    S().dirty = true;
}

bool Preferences::HasPendingChanges() {
    return S().dirty;
}

bool Preferences::Save() {
    EnsureOpen();
    Store& s = S();
    const std::string data = Serialize(s);
    const fs::path target(s.path);
    std::error_code ec;
    fs::create_directories(target.parent_path(), ec);
    const std::string temp = s.path + ".tmp";
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) {
        Log::Error("Cannot write the preferences store {}: {}", temp, std::strerror(errno));
        return false;
    }
    const bool written = WriteAll(fd, data) && ::fsync(fd) == 0;
    const int writeErrno = errno;
    ::close(fd);
    if (!written || ::rename(temp.c_str(), s.path.c_str()) != 0) {
        Log::Error("Cannot save the preferences store {}: {}", s.path,
                   std::strerror(written ? errno : writeErrno));
        ::unlink(temp.c_str());
        return false;
    }
    // Make the rename itself durable.
    const std::string dir = target.parent_path().empty() ? "." : target.parent_path().string();
    if (int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
    s.dirty = false;
    if (savedHook != nullptr) {
        savedHook();
    }
    return true;
}

void Preferences::SetSavedHook(void (*hook)()) {
    savedHook = hook;
}

}  // namespace engine
