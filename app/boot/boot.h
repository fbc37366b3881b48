#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "app/boot/runway.h"
#include "app/boot/startup_table.h"
#include "engine/core/log.h"

namespace Quoriel::Application::Boot {

struct BootOptions {
    engine::LogLevel logLevel = engine::LogLevel::Info;
    std::string dataDir;  // empty: where the platform keeps the game's files
    std::string assets;   // empty: the asset folder the game was built with
    uint64_t seed = 1;
    StartupOptions startup;
    Runway::Options runway;
    // Runs while the assets parse on worker threads, before the start-up table: the window and
    // the GL driver open here, and may settle the start-up options (whether a window is seen).
    // Returning false stops the boot.
    std::function<bool(StartupOptions&)> whilePrefetching;
    // Runs once the code has loaded, before the first scene: what must see the boot subscribes
    // here.
    std::function<void()> beforeScene;
    // Runs when the boot stops on an error (a start-up phase, or the boot routine while the
    // preloader shows): the errors logged since it began, each naming its file, the stopping one
    // last. Without it nothing would end the preloader's wait.
    std::function<void(const std::string& message)> onFailure;
};

// Starts the game the one way it ships: the game's files and log, the asset prefetch, the random
// seed, the start-up table (with the stand-in flow and, when asked, the test track) and its three
// phases around the Main scene, whose preloader starts the boot. False when a step stopped it
// (after `onFailure` was told, unless it was `whilePrefetching`).
bool Boot(const BootOptions& options);

}  // namespace Quoriel::Application::Boot
