/*
 * Answers what the process knows about itself: its identity from build macros, its data directory
 * and whether a network is up. The directory and the pinned reachability live in function-local
 * statics that getters and setters share, so a value set beforehand wins over the computed one.
 */
#include "engine/app/application.h"

#include <ifaddrs.h>
#include <net/if.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <system_error>

#include "engine/core/log.h"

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
        namespace fs = std::filesystem;
        fs::path base;
        // A variable that is set but empty counts as unset. With only HOME=/home/u the base
        // becomes /home/u/.local/share.
        if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) {
            base = xdg;
        } else if (const char* home = std::getenv("HOME"); home && *home) {
            base = fs::path(home) / ".local" / "share";
        } else {
            base = fs::temp_directory_path();
        }
        // Fills the static that `path` refers to, so the return below sees the new value.
        SetPersistentDataPath((base / PackageName()).string());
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
