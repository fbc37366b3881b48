/*
 * Keeps one list of hooks for all phases; Add appends to it, and Run walks the whole list, calling
 * the entries whose phase matches.
 */
#include "engine/app/startup.h"

#include <fmt/format.h>

#include "engine/core/log.h"

namespace engine {

namespace {
struct Entry {
    StartupPhase phase;
    std::string name;
    Startup::Hook hook;
};
// Being a function-local static, the list is built on first use, so Add works however early it is
// called.
std::vector<Entry>& Entries() {
    static std::vector<Entry> entries;
    return entries;
}
}  // namespace

void Startup::Add(StartupPhase phase, std::string name, Hook hook) {
    Entries().push_back({phase, std::move(name), hook});
}

bool Startup::Run(StartupPhase phase) {
    for (const Entry& e : Entries()) {
        if (e.phase != phase) {
            continue;
        }
        try {
            e.hook();
        } catch (...) {
            Log::Unhandled(fmt::format("Start-up hook {}", e.name), std::current_exception());
            return false;
        }
    }
    return true;
}

void Startup::Clear() {
    Entries().clear();
}

}  // namespace engine
