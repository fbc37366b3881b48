#pragma once

// One run of flossrun as main has set it up, and the steps each platform's loop file supplies
// (desktop_main.cpp: a window or headless; browser_main.cpp: the page's frames).

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/boot/replay.h"
#include "app/boot/runway.h"
#include "appframe/connection.h"
#include "engine/app/sdl_window.h"
#include "engine/assets/asset_watcher.h"
#include "engine/core/log.h"
#include "game/autopilot/autopilot.h"

namespace Quoriel::Application::Boot {

struct Options {
    bool headless = false;
    long frames = -1;
    std::string screenshot;
    int width = 0;  // 0: the window's default
    int height = 0;
    uint64_t seed = 1;
    std::string dataDir;
    std::string assets;
    engine::LogLevel logLevel = engine::LogLevel::Info;
    bool standInAds = false;
    Runway::Options runway;
    bool autoplay = false;
    Quoriel::Application::Autopilot::Policy policy =
        Quoriel::Application::Autopilot::Policy::Careful;
    long levels = -1;
    std::string record;  // where the run's holds are written at the end
    std::string replay;  // the recording played instead of a finger
    Replay::Recording replaying;
    bool gles = false;         // an OpenGL ES 3.0 context, as on Android
    bool watchAssets = false;  // read settings and schemes again when their files change
    bool overlay = false;      // the developer overlay shown from the start
};

// With --watch-assets: polls the loaded assets' files once a second of real time, every frame's
// Update, so a paused game takes edits too.
struct AssetWatch {
    engine::AssetWatcher watcher;
    Quoriel::Connection update;  // ends with the watch
    void OnUpdate();
};

// What the headless run prints at the end: how often Update was raised, and over which frames.
struct RunReport {
    long updates = 0;
    long firstUpdateFrame = 0;
    long lastUpdateFrame = 0;
    bool gap = false;
    std::vector<Quoriel::Connection> connections;  // end with the report

    // Prints the boot's events as they come and counts the per-frame ones.
    void Subscribe();
    void OnUpdate();
};

// Everything the run keeps: subscribed with its address, and in the browser it outlives main, so
// it is made once and never moved.
struct Session {
    explicit Session(Options parsed) : options(std::move(parsed)), pilot(options.policy) {}
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    Options options;
    bool hasDisplay = false;
    std::unique_ptr<engine::SdlWindow> window;  // null: headless
    RunReport report;
    Quoriel::Application::Autopilot::Pilot pilot;
    std::optional<Quoriel::Application::Autopilot::Recorder> recorder;
    long levelsLeft = -1;
    std::optional<Replay::Tape> tape;      // with --record
    std::optional<Replay::Player> player;  // with --replay
    std::optional<AssetWatch> watch;       // with --watch-assets
    float bootProgress = 0.0f;             // the boot's last reported progress
    // What stopped the boot; empty while it goes well. A window shows it until the player
    // quits; a headless run ends at once.
    std::string bootError;
    bool started = false;  // the boot's start-up phases ran

    bool Screenshot() const { return !options.screenshot.empty(); }
    // A window the player sees (not an offscreen one for a screenshot).
    bool Windowed() const { return !options.headless && hasDisplay; }
    // Recorded and replayed runs, like screenshots, give every frame the fixed step, so a
    // replay in a window or headless is the run that was recorded.
    bool FixedStep() const {
        return Screenshot() || !options.record.empty() || !options.replay.empty();
    }
    // The input the frames read, given the device's own (`device`: the window's, or null
    // headless). Every platform's loop asks here, so a replay, a recording, the test track and
    // the autopilot mean the same everywhere: a replay is the only finger; otherwise the test
    // track or the autopilot plays over the device, and a recording keeps what passes.
    engine::InputSource* Input(engine::InputSource* device) {
        if (player) {
            return &*player;
        }
        engine::InputSource* base = device;
        if (options.runway.enabled) {
            base = &Runway::Input(device);
        } else if (options.autoplay) {
            pilot.SetInner(device);
            base = &pilot;
        }
        if (tape) {
            tape->SetInner(base);
            return &*tape;
        }
        return base;
    }
};

// Supplied by the platform's loop file.
bool HasDisplay();
void AdjustWindowOptions(engine::WindowOptions& options);
// Plays the booted game to its end (or, when the start failed, only shuts down); the process's
// exit status.
int Play(std::unique_ptr<Session> session);

}  // namespace Quoriel::Application::Boot
