#include "engine/prefs/preferences.h"

#include <fcntl.h>
#include <unistd.h>

#include <signal.h>

#include <fmt/format.h>
#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <limits>
#include <nlohmann/json.hpp>
#include <set>
#include <string_view>
#include <type_traits>

#include "engine/app/application.h"
#include "engine/core/log.h"
#include "engine/core/numbers.h"

namespace engine {

namespace fs = std::filesystem;

namespace {

struct Store {
    std::string path;
    std::map<std::string, std::variant<int32_t, float, std::string>, std::less<>> values;
    bool open = false;
    bool dirty = false;
    // False when the file must be left as it is (it exists but could not be read, or another
    // copy of the game holds the folder): changes live in memory only, and saves say nothing
    // more than the one message that told why.
    bool saving = true;
    int lockFd = -1;  // the lock file, held while the store is open
    std::string lockPath;
    std::set<std::string, std::less<>> misread;  // keys read as another kind, said once
    // What the last failed save (or the writability check) ran into; reported once per kind.
    int failure = 0;
    // Worked out once per file: a save during play (the level just won) allocates nothing once
    // these buffers have grown to the store's size.
    std::string directory;     // the file's directory, "." when the path has none
    std::string tempTemplate;  // "<store>.tmp-<pid>-XXXXXX"
    std::string temp;          // mkstemp's copy of the template
    std::string text;          // the serialized store
};

// Outside the store: opening another file keeps it.
void (*savedHook)() = nullptr;

Store& S() {
    static Store store;
    return store;
}

// The file holds {"version": 1, "values": {key: {"int"|"float"|"string": value}}}: the kind is
// explicit so a float that happens to be whole stays a float. Written by hand into `out`, which
// keeps its capacity from one save to the next.
void Serialize(const Store& s, std::string& out) {
    out.clear();
    out += "{\n \"version\": 1,\n \"values\": {";
    bool first = true;
    for (const auto& [key, value] : s.values) {
        out += first ? "\n  " : ",\n  ";
        first = false;
        engine::AppendJsonString(out, key);
        out += ": {\n   ";
        if (const auto* i = std::get_if<int32_t>(&value)) {
            fmt::format_to(std::back_inserter(out), "\"int\": {}", *i);
        } else if (const auto* f = std::get_if<float>(&value)) {
            // The shortest text that reads back as the same double; a whole number keeps a
            // fraction so it reads as a number with one.
            const size_t start = out.size() + 9;
            fmt::format_to(std::back_inserter(out), "\"float\": {}", static_cast<double>(*f));
            if (out.find_first_of(".eE", start) == std::string::npos) {
                out += ".0";
            }
        } else {
            out += "\"string\": ";
            engine::AppendJsonString(out, std::get<std::string>(value));
        }
        out += "\n  }";
    }
    out += first ? "}\n}" : "\n }\n}";
}

// One entry of the file as a value; false with the reason when the store cannot hold it.
bool ReadEntry(const nlohmann::json& entry, std::variant<int32_t, float, std::string>& out,
               std::string& why) {
    if (!entry.is_object() || entry.size() != 1) {
        why = "expected {\"int\"|\"float\"|\"string\": value}";
        return false;
    }
    const auto first = entry.begin();
    const std::string& kind = first.key();
    const nlohmann::json& v = first.value();
    if (kind == "int" && v.is_number_integer()) {
        const bool inRange =
            v.is_number_unsigned()
                ? v.get<uint64_t>() <= static_cast<uint64_t>(std::numeric_limits<int32_t>::max())
                : v.get<int64_t>() >= std::numeric_limits<int32_t>::min() &&
                      v.get<int64_t>() <= std::numeric_limits<int32_t>::max();
        if (!inRange) {
            why = v.dump() + " is outside the range of a 32-bit integer";
            return false;
        }
        out = static_cast<int32_t>(v.get<int64_t>());
        return true;
    }
    if (kind == "float" && v.is_number()) {
        const double d = v.get<double>();
        if (!std::isfinite(d) || std::fabs(d) > std::numeric_limits<float>::max()) {
            why = v.dump() + " is outside the range of a float";
            return false;
        }
        out = static_cast<float>(d);
        return true;
    }
    if (kind == "string" && v.is_string()) {
        out = v.get<std::string>();
        return true;
    }
    why = "expected {\"int\"|\"float\"|\"string\": value}, found " + entry.dump();
    return false;
}

// Throws with a reason when the text is not a store. An entry the store cannot hold costs that
// key alone, with a warning.
// The JSON reader refuses a whole text over one number beyond a double's range ("1e400"), which
// only a hand-edited store can hold. Such numbers become strings naming them, so the entry they
// stand in is dropped alone like any other bad value.
std::string QuoteOverflowingNumbers(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        const char c = text[i];
        if (c == '"') {
            // Copy the string whole, escapes included.
            size_t end = i + 1;
            while (end < text.size() && text[end] != '"') {
                end += text[end] == '\\' ? 2 : 1;
            }
            end = std::min(end + 1, text.size());
            out.append(text, i, end - i);
            i = end;
            continue;
        }
        if (c == '-' || (c >= '0' && c <= '9')) {
            size_t end = i + 1;
            while (end < text.size() && std::strchr("0123456789+-.eE", text[end]) != nullptr) {
                ++end;
            }
            const std::string token = text.substr(i, end - i);
            double value = 0.0;
            if (ReadDouble(token, value) == NumberRead::Overflow) {
                out += "\"" + token + " is beyond the range of a number\"";
            } else {
                out += token;
            }
            i = end;
            continue;
        }
        out += c;
        ++i;
    }
    return out;
}

void Parse(const std::string& text, Store& s) {
    const nlohmann::json doc = nlohmann::json::parse(QuoteOverflowingNumbers(text));
    if (!doc.is_object() || !doc.contains("values") || !doc["values"].is_object()) {
        throw std::runtime_error("not a preferences store (no \"values\" object)");
    }
    for (const auto& [key, entry] : doc["values"].items()) {
        std::variant<int32_t, float, std::string> value;
        std::string why;
        if (ReadEntry(entry, value, why)) {
            s.values[key] = std::move(value);
        } else {
            Log::Warning("The preferences store {}: key '{}' dropped: {}", s.path, key, why);
        }
    }
}

// Whether text survives a round trip through the file: JSON strings are UTF-8 (well-formed: no
// overlong forms, no surrogates, nothing past U+10FFFF).
bool IsUtf8(std::string_view text) {
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const auto* end = p + text.size();
    while (p < end) {
        const unsigned char c = *p;
        if (c < 0x80) {
            ++p;
            continue;
        }
        int length = 0;
        unsigned char low = 0x80;
        unsigned char high = 0xBF;
        if (c >= 0xC2 && c <= 0xDF) {
            length = 2;
        } else if (c >= 0xE0 && c <= 0xEF) {
            length = 3;
            low = c == 0xE0 ? 0xA0 : 0x80;
            high = c == 0xED ? 0x9F : 0xBF;
        } else if (c >= 0xF0 && c <= 0xF4) {
            length = 4;
            low = c == 0xF0 ? 0x90 : 0x80;
            high = c == 0xF4 ? 0x8F : 0xBF;
        } else {
            return false;
        }
        if (end - p < length || p[1] < low || p[1] > high) {
            return false;
        }
        for (int k = 2; k < length; ++k) {
            if (p[k] < 0x80 || p[k] > 0xBF) {
                return false;
            }
        }
        p += length;
    }
    return true;
}

// A failed save, logged when it is of another kind than the last one: a store that cannot be
// written says so once, not at every save.
void ReportFailure(Store& s, int error, const std::string& message) {
    if (error != s.failure) {
        s.failure = error;
        Log::Error("{}; the changes are kept for the next save", message);
    } else {
        Log::Debug("{}", message);
    }
}

// Temporary files of a save are "<store>.tmp-<pid>-<random>": each process writes its own, and
// one left by a process that no longer runs is stale. "<store>.tmp" is the single name older
// builds used.
void RemoveStaleTemporaries(const Store& s) {
    const fs::path target(s.path);
    const std::string prefix = target.filename().string() + ".tmp";
    const fs::path dir = target.parent_path().empty() ? fs::path(".") : target.parent_path();
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(dir, ec)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind(prefix, 0) != 0) {
            continue;
        }
        const std::string_view rest = std::string_view(name).substr(prefix.size());
        bool stale = rest.empty();
        if (rest.size() > 1 && rest[0] == '-') {
            long pid = 0;
            const auto [end, err] =
                std::from_chars(rest.data() + 1, rest.data() + rest.size(), pid);
            stale =
                err == std::errc() && end != rest.data() + rest.size() && *end == '-' && pid > 0 &&
                (pid == ::getpid() || (::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH));
        }
        if (stale) {
            std::error_code removed;
            fs::remove(entry.path(), removed);
            Log::Debug("Removed the stale temporary file {} of the preferences store",
                       entry.path().string());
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

// The whole file into `out`; 0, or the errno of what failed (ENOENT: there is none).
int ReadWhole(const std::string& path, std::string& out) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return errno;
    }
    char buffer[16384];
    int error = 0;
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n > 0) {
            out.append(buffer, static_cast<size_t>(n));
        } else if (n == 0) {
            break;
        } else if (errno != EINTR) {
            error = errno;
            break;
        }
    }
    ::close(fd);
    return error;
}

// Each save writes the whole store, so two copies of the game on one folder would undo each
// other's progress: the first holds an advisory lock on "<store>.lock" while the store is open,
// and a later one plays on without saving. False when another process holds it. A folder where
// the lock file cannot be made cannot take a save either, and its saves say so themselves.
bool Lock(Store& s) {
#ifdef __EMSCRIPTEN__
    (void)s;  // the page's own file system, copied to its storage after each save
    return true;
#else
    const int fd = ::open(s.lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) {
        return true;
    }
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    if (::fcntl(fd, F_SETLK, &lock) != 0) {
        const int error = errno;
        ::close(fd);
        return error != EACCES && error != EAGAIN;
    }
    s.lockFd = fd;
    return true;
#endif
}

void LockedOut(Store& s) {
    s.saving = false;
    Log::Error(
        "Another copy of the game is using the data directory {}: this one plays on from what "
        "is stored there, and its progress will not be kept",
        s.directory);
}

void Unlock(Store& s) {
    if (s.lockFd >= 0) {
        ::close(s.lockFd);
        s.lockFd = -1;
    }
}

}  // namespace

void Preferences::Open(const std::string& path) {
    Store& s = S();
    Unlock(s);
    s = Store{};
    s.path = path;
    s.open = true;
    const fs::path parent = fs::path(path).parent_path();
    s.directory = parent.empty() ? "." : parent.string();
    s.tempTemplate = path + ".tmp-" + std::to_string(::getpid()) + "-XXXXXX";
    s.lockPath = path + ".lock";
    if (!Lock(s)) {
        LockedOut(s);
    } else {
        RemoveStaleTemporaries(s);
    }
    Load();
}

void Preferences::Close() {
    Store& s = S();
    Unlock(s);
    s = Store{};
}

bool Preferences::CheckWritable() {
    EnsureOpen();
    Store& s = S();
    if (!s.saving) {
        return false;  // already said when the store was opened
    }
    const fs::path target(s.path);
    const fs::path dir = target.parent_path().empty() ? fs::path(".") : target.parent_path();
    std::error_code ec;
    fs::create_directories(dir, ec);
    std::string probe =
        (dir / (target.filename().string() + ".tmp-" + std::to_string(::getpid()) + "-XXXXXX"))
            .string();
    const int fd = ::mkstemp(probe.data());
    if (fd < 0) {
        const int error = errno;
        s.failure = error;
        Log::Error("The data directory {} cannot be written ({}): progress will not be kept",
                   dir.string(), std::strerror(error));
        return false;
    }
    ::close(fd);
    ::unlink(probe.c_str());
    return true;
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
    std::string text;
    const int error = ReadWhole(s.path, text);
    if (error == ENOENT || error == ENOTDIR) {
        return;  // a first run: defaults everywhere
    }
    if (error != 0) {
        // Not a damaged store but one out of reach (permissions, an I/O error): it may be whole,
        // so it is neither moved aside nor written over.
        s.saving = false;
        Log::Error(
            "The preferences store {} cannot be read ({}); it is left as it is, the game starts "
            "from defaults and progress will not be kept",
            s.path, std::strerror(error));
        return;
    }
    try {
        Parse(text, s);
    } catch (const std::exception& e) {
        s.values.clear();
        if (!s.saving) {
            Log::Error(
                "The preferences store {} cannot be read ({}); the game starts from defaults",
                s.path, e.what());
            return;  // the copy that holds the folder deals with its own file
        }
        const auto stamp = std::chrono::duration_cast<std::chrono::seconds>(
                               std::chrono::system_clock::now().time_since_epoch())
                               .count();
        std::error_code ec;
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
constexpr const char* kKindNames[] = {"an integer", "a float", "a string"};

// A key holding another kind than the one read (a hand-edited store) gives the default, which a
// later save writes over it: said once per key, naming it.
template <class T>
const T* Find(std::string_view key) {
    Store& s = S();
    auto it = s.values.find(key);
    if (it == s.values.end()) {
        return nullptr;
    }
    const T* value = std::get_if<T>(&it->second);
    if (value == nullptr && s.misread.insert(it->first).second) {
        constexpr size_t read = std::is_same_v<T, int32_t> ? 0 : std::is_same_v<T, float> ? 1 : 2;
        Log::Warning(
            "The preferences store {}: key '{}' holds {} where {} is read; the default "
            "is used",
            s.path, key, kKindNames[it->second.index()], kKindNames[read]);
    }
    return value;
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
    if (!IsUtf8(key)) {
        Log::Error("Preferences: a key that is not valid UTF-8 cannot be stored");
        return;
    }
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
// The store never holds what its file cannot carry back: such a value is refused (logged) and
// the key keeps what it had.
void Preferences::SetFloat(std::string_view key, float value) {
    if (!std::isfinite(value)) {
        Log::Error("Preferences: the float {} for key '{}' is not a finite number; not stored",
                   value, key);
        return;
    }
    Set(key, value);
}
void Preferences::SetString(std::string_view key, std::string_view value) {
    if (!IsUtf8(value)) {
        Log::Error("Preferences: the text for key '{}' is not valid UTF-8; not stored", key);
        return;
    }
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
    if (!s.saving) {
        Log::Debug("The preferences store {} is left as it is; the changes stay in memory", s.path);
        return false;
    }
    Serialize(s, s.text);
    s.temp = s.tempTemplate;
    int fd = ::mkstemp(s.temp.data());
    if (fd < 0 && errno == ENOENT) {
        // The directory went away (or never was): make it and try once more.
        std::error_code ec;
        fs::create_directories(s.directory, ec);
        s.temp = s.tempTemplate;
        fd = ::mkstemp(s.temp.data());
    }
    if (fd >= 0 && s.lockFd < 0 && !Lock(s)) {
        // The folder is there now, and another copy took it first.
        ::close(fd);
        ::unlink(s.temp.c_str());
        LockedOut(s);
        return false;
    }
    if (fd < 0) {
        const int error = errno;
        ReportFailure(
            s, error,
            fmt::format("Cannot write the preferences store {}: {}", s.path, std::strerror(error)));
        return false;
    }
    const bool written = WriteAll(fd, s.text) && ::fsync(fd) == 0;
    const int writeErrno = errno;
    ::close(fd);
    if (!written || ::rename(s.temp.c_str(), s.path.c_str()) != 0) {
        const int error = written ? errno : writeErrno;
        ::unlink(s.temp.c_str());
        ReportFailure(
            s, error,
            fmt::format("Cannot save the preferences store {}: {}", s.path, std::strerror(error)));
        return false;
    }
    // Make the rename itself durable.
    if (int dfd = ::open(s.directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
    s.dirty = false;
    if (s.failure != 0) {
        s.failure = 0;
        Log::Info("The preferences store {} is saved again", s.path);
    }
    if (savedHook != nullptr) {
        savedHook();
    }
    return true;
}

void Preferences::SetSavedHook(void (*hook)()) {
    savedHook = hook;
}

}  // namespace engine
