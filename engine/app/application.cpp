#include "engine/app/application.h"

#include <ifaddrs.h>
#include <net/if.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <system_error>

#include "engine/core/log.h"

#ifdef __ANDROID__
#include "engine/app/sdl_pref_path.h"
#endif

#ifndef FLOSS_PACKAGE_NAME
// Used only when the build defines no name. It is also the last part of the default data
// directory, so changing it changes where files are looked for.
#define FLOSS_PACKAGE_NAME "com.quoriel.flossrun"
#endif
#ifndef FLOSS_PRODUCT_NAME
#define FLOSS_PRODUCT_NAME "Floss Run"
#endif
#ifndef FLOSS_VERSION
#define FLOSS_VERSION "0.0.0"
#endif

namespace engine {

namespace {
std::string& DataPath() {
    static std::string path;
    return path;
}
std::optional<NetworkReachability>& Reachability() {
    static std::optional<NetworkReachability> value;
    return value;
}
#if !defined(__EMSCRIPTEN__)  // the page keeps its data in IndexedDB
// Without a home the data goes to the temporary directory, which every user may write: under a
// name of this user's own, made private (0700) and refused when it is not (another user may have
// made it first, or put a link there). A refused one gives way to a fresh private folder, which
// keeps nothing past this run.
std::string PrivateTemporaryFolder() {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::path tmp = fs::temp_directory_path(ec);
    if (ec) {
        tmp = "/tmp";
    }
    const std::string folder =
        (tmp / (Application::PackageName() + "-" + std::to_string(::geteuid()))).string();
    if (::mkdir(folder.c_str(), 0700) == 0) {
        return folder;
    }
    const int error = errno;
    struct stat st {};
    std::string why;
    if (error != EEXIST) {
        why = std::strerror(error);
    } else if (::lstat(folder.c_str(), &st) != 0) {
        why = std::strerror(errno);
    } else if (!S_ISDIR(st.st_mode)) {
        why = "it is not a directory";
    } else if (st.st_uid != ::geteuid()) {
        why = "it belongs to another user";
    } else if ((st.st_mode & 077) != 0) {
        why = "other users may open it";
    } else {
        return folder;
    }
    std::string fresh = folder + "-XXXXXX";
    if (::mkdtemp(fresh.data()) == nullptr) {
        Log::Error(
            "Neither HOME nor XDG_DATA_HOME is set and the folder {} is refused ({}); no "
            "private folder can be made in {} either ({}): progress will not be kept",
            folder, why, tmp.string(), std::strerror(errno));
        return folder + "-refused";  // the temporary directory takes nothing: saves say so
    }
    Log::Error(
        "Neither HOME nor XDG_DATA_HOME is set and the folder {} is refused ({}); the data "
        "goes to the fresh private folder {} and progress will not be kept past this run",
        folder, why, fresh);
    return fresh;
}
#endif

// Where this platform keeps an application's files; the one place that decides. Android: the
// app's own storage, as SDL's preference path gives it. The browser: the folder the page keeps in
// IndexedDB (mounted before main, and passed as --data-dir too). The desktop: XDG's data home.
std::string PlatformDataPath() {
    namespace fs = std::filesystem;
#if defined(__ANDROID__)
    std::string error;
    std::string path = SdlPrefPath(Application::ProductName(), Application::PackageName(), error);
    if (!path.empty()) {
        return path;
    }
    Log::Error("The app's storage folder is not known ({}): progress goes to a private folder",
               error);
    return PrivateTemporaryFolder();
#elif defined(__EMSCRIPTEN__)
    return "/data";
#else
    fs::path base;
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) {
        base = xdg;
    } else if (const char* home = std::getenv("HOME"); home && *home) {
        base = fs::path(home) / ".local" / "share";
    } else {
        return PrivateTemporaryFolder();
    }
    return (base / Application::PackageName()).string();
#endif
}

}  // namespace

const std::string& Application::PackageName() {
    static const std::string name = FLOSS_PACKAGE_NAME;
    return name;
}

const std::string& Application::ProductName() {
    static const std::string name = FLOSS_PRODUCT_NAME;
    return name;
}

const std::string& Application::Version() {
    static const std::string version = FLOSS_VERSION;
    return version;
}

const std::string& Application::PersistentDataPath() {
    std::string& path = DataPath();
    if (path.empty()) {
        SetPersistentDataPath(PlatformDataPath());
    }
    return path;
}

void Application::SetPersistentDataPath(std::string path) {
    if (path.empty()) {
        DataPath().clear();  // back to the default, worked out on next use
        return;
    }
    std::error_code ec;
    std::filesystem::create_directories(path, ec);
    // A failure is only logged; the path is kept all the same.
    if (ec) {
        Log::Error("Cannot create the data directory {}: {}", path, ec.message());
    }
    DataPath() = std::move(path);
}

NetworkReachability Application::InternetReachability() {
    if (Reachability()) {
        return *Reachability();
    }
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) {
        return NetworkReachability::NotReachable;
    }
    bool up = false;
    for (ifaddrs* a = list; a != nullptr && !up; a = a->ifa_next) {
        // An interface can have no address, hence the null test. The first one that matches ends
        // the loop.
        up = a->ifa_addr != nullptr && (a->ifa_flags & IFF_UP) && (a->ifa_flags & IFF_RUNNING) &&
             !(a->ifa_flags & IFF_LOOPBACK);
    }
    freeifaddrs(list);
    return up ? NetworkReachability::ReachableViaLocalAreaNetwork
              : NetworkReachability::NotReachable;
}

// Copies the value, so the pointer need not outlive the call; null removes the pin.
void Application::OverrideReachability(const NetworkReachability* value) {
    Reachability() = value ? std::optional(*value) : std::nullopt;
}

}  // namespace engine
