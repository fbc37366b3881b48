// flossrun: the game. With a display it opens a window; with --headless (or without a display)
// it plays a fixed number of frames with a fixed frame time and prints what happened. With
// --screenshot it draws offscreen when there is no display (or with --headless) and writes the
// last frame as a PNG. The same steps are the entry of the game as a shared library (entry.h).

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "app/boot/boot.h"
#include "app/boot/failure_screen.h"
#include "app/entry.h"
#include "app/session.h"
#include "appframe/events.h"
#include "appframe/exception.h"
#include "engine/app/application.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "game/flow/screens.h"

namespace Boot = Quoriel::Application::Boot;

namespace {

using Quoriel::Application::Boot::Options;
using Quoriel::Application::Boot::Session;

void PrintEvent(const char* event) {
    std::printf("frame %4lld  event %s\n", static_cast<long long>(engine::Time::FrameCount()),
                event);
    std::fflush(stdout);  // seen as it happens, by whoever reads the output through a pipe
}

constexpr const char* kUsage =
    "Usage: flossrun [options]\n"
    "\n"
    "Options:\n"
    "  --help            show this help and exit\n"
    "  --version         show the version and exit\n"
    "  --headless        run without a window (the default when there is no display)\n"
    "  --frames N        stop after N frames (headless default: 600; window: no limit)\n"
    "  --screenshot FILE write frame N (of --frames, default 1) as a PNG image and stop;\n"
    "                    frames then have the fixed headless frame time\n"
    "  --size WxH        the window's (or the screenshot's) size in pixels (default: 540x960)\n"
    "  --seed S          seed of the random source (default: 1)\n"
    "  --data-dir DIR    where the game keeps its files (default: $XDG_DATA_HOME/<package>)\n"
    "  --assets DIR      play from this asset folder, e.g. a copy of the game's, or from a\n"
    "                    .zip with the files under its assets/ (default: the game's own)\n"
    "  --log-level L     trace, debug, info, warning, error or off (default: info)\n"
    "  --stand-in-ads    show interstitial and rewarded ads of the stand-in publisher SDK\n"
    "  --scene runway    play the test track (mouse, touch or space bar to hold)\n"
    "  --hold A-B        on the test track, hold from frame A to frame B of each run (repeatable)\n"
    "  --input FILE      on the test track, holds from a file of \"hold A B\" lines\n"
    "  --autoplay        the autopilot plays: it looks ahead, takes the height that misses\n"
    "                    obstacles and lose gates, holds for good gates and lets go before bad\n"
    "                    ones; --autoplay=careless never holds, --autoplay=holding always\n"
    "                    holds. One line per level is printed\n"
    "  --levels N        with --autoplay, stop after N levels (--frames still limits the run)\n"
    "  --record FILE     write the run's holds to FILE at the end, with the seed, the level it\n"
    "                    started at and the build; frames then have the fixed headless frame time\n"
    "  --replay FILE     play a recorded run instead of a finger, with its seed, in a window or\n"
    "                    headless, each frame the fixed time; it must be of this build and start\n"
    "                    at the level the data folder is at. One line per level is printed\n"
    "  --gles            draw through an OpenGL ES 3.0 context, as on Android\n"
    "  --watch-assets    read a settings or scheme file again when it changes (checked once a\n"
    "                    second) and apply it while the game runs; a broken edit is said and\n"
    "                    the last good values kept\n"
    "  --overlay         start with the developer overlay shown (F1 shows and hides it in a\n"
    "                    window): the scene, the states, the settings to edit, the frame's times\n";

// Accepts the text only when from_chars uses all of it: "12" passes, "12x" stops at the x and
// fails, and so do an empty text, a leading '+' and a value too large for T. A failed "12x" has
// still written 12 to `out`; Parse gives up on failure, so that value is not used.
template <class T>
bool ParseNumber(std::string_view text, T& out) {
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && end == text.data() + text.size();
}

std::string Quoted(std::string_view v) {
    return "'" + std::string(v) + "'";
}

// The recording --replay names, read whole before anything starts.
std::optional<std::string> ReadReplay(std::string_view path, Options& options) {
    try {
        options.replaying = Boot::Replay::Read(std::string(path));
    } catch (const Quoriel::Exception& e) {
        return std::string(e.what());
    }
    options.replay = std::string(path);
    return std::nullopt;
}

// What applying an option answers: what was wrong (without the program's name), or nothing.
using Outcome = std::optional<std::string>;

// Live editing watches the asset files; the browser's assets are packed and never change.
Outcome WatchAssets(std::string_view, Options& options) {
#ifdef __EMSCRIPTEN__
    (void)options;
    return std::string("--watch-assets: the browser build has no asset files that change");
#else
    options.watchAssets = true;
    return std::nullopt;
#endif
}

// The developer overlay draws into a desktop window; other builds have none.
Outcome ShowOverlay(std::string_view, Options& options) {
#ifdef FLOSS_OVERLAY
    options.overlay = true;
    return std::nullopt;
#else
    (void)options;
    return std::string("--overlay: this build has no developer overlay");
#endif
}

// One command-line option: whether it takes a value, and how it is applied. `apply` answers
// what was wrong (without the program's name), or nothing when the option was taken.
struct Flag {
    std::string_view name;
    bool takesValue;
    Outcome (*apply)(std::string_view value, Options& options);
};

// The options besides --help and --version, in the order the usage lists them.
const Flag kFlags[] = {
    {"--headless", false,
     [](std::string_view, Options& o) -> Outcome {
         o.headless = true;
         return std::nullopt;
     }},
    {"--frames", true,
     [](std::string_view v, Options& o) -> Outcome {
         if (!ParseNumber(v, o.frames) || o.frames < 0) {
             return "--frames wants a whole number >= 0, not " + Quoted(v);
         }
         return std::nullopt;
     }},
    {"--screenshot", true,
     [](std::string_view v, Options& o) -> Outcome {
         o.screenshot = std::string(v);
         if (o.screenshot.empty()) {
             return std::string("--screenshot needs a file name");
         }
         return std::nullopt;
     }},
    {"--size", true,
     [](std::string_view v, Options& o) -> Outcome {
         const size_t x = v.find('x');
         if (x == std::string_view::npos || !ParseNumber(v.substr(0, x), o.width) ||
             !ParseNumber(v.substr(x + 1), o.height) || o.width < 16 || o.height < 16 ||
             o.width > 8192 || o.height > 8192) {
             return "--size wants WIDTHxHEIGHT, each 16 to 8192, not " + Quoted(v);
         }
         return std::nullopt;
     }},
    {"--seed", true,
     [](std::string_view v, Options& o) -> Outcome {
         if (!ParseNumber(v, o.seed)) {
             return "--seed wants a whole number >= 0, not " + Quoted(v);
         }
         return std::nullopt;
     }},
    {"--data-dir", true,
     [](std::string_view v, Options& o) -> Outcome {
         if (v.empty()) {
             return "--data-dir wants a directory, not " + Quoted(v);
         }
         o.dataDir = std::string(v);
         return std::nullopt;
     }},
    {"--assets", true,
     [](std::string_view v, Options& o) -> Outcome {
         // An archive is opened, and any fault in it named, by the boot.
         std::error_code ec;
         const std::filesystem::path path(v);
         const bool archive =
             path.extension() == ".zip" && std::filesystem::is_regular_file(path, ec);
         if (v.empty() || (!archive && !std::filesystem::is_directory(path, ec))) {
             return "--assets wants a directory or a .zip archive, not " + Quoted(v);
         }
         o.assets = std::string(v);
         return std::nullopt;
     }},
    {"--log-level", true,
     [](std::string_view v, Options& o) -> Outcome {
         if (!engine::Log::ParseLevel(v, o.logLevel)) {
             return "unknown log level " + Quoted(v);
         }
         return std::nullopt;
     }},
    {"--stand-in-ads", false,
     [](std::string_view, Options& o) -> Outcome {
         o.standInAds = true;
         return std::nullopt;
     }},
    {"--scene", true,
     [](std::string_view v, Options& o) -> Outcome {
         if (v != "runway") {
             return "unknown scene " + Quoted(v) + " (there is: runway)";
         }
         o.runway.enabled = true;
         return std::nullopt;
     }},
    {"--hold", true,
     [](std::string_view v, Options& o) -> Outcome {
         std::pair<long, long> range;
         if (!Boot::Runway::ParseHold(std::string(v), range)) {
             return "--hold wants FIRST-LAST frames, not " + Quoted(v);
         }
         o.runway.holds.push_back(range);
         return std::nullopt;
     }},
    {"--input", true,
     [](std::string_view v, Options& o) -> Outcome {
         std::string error;
         if (!Boot::Runway::ReadInputScript(std::string(v), o.runway, error)) {
             return error;
         }
         return std::nullopt;
     }},
    {"--autoplay", false,
     [](std::string_view, Options& o) -> Outcome {
         o.autoplay = true;
         o.policy = Quoriel::Application::Autopilot::Policy::Careful;
         return std::nullopt;
     }},
    {"--autoplay=careful", false,
     [](std::string_view, Options& o) -> Outcome {
         o.autoplay = true;
         o.policy = Quoriel::Application::Autopilot::Policy::Careful;
         return std::nullopt;
     }},
    {"--autoplay=careless", false,
     [](std::string_view, Options& o) -> Outcome {
         o.autoplay = true;
         o.policy = Quoriel::Application::Autopilot::Policy::Careless;
         return std::nullopt;
     }},
    {"--autoplay=holding", false,
     [](std::string_view, Options& o) -> Outcome {
         o.autoplay = true;
         o.policy = Quoriel::Application::Autopilot::Policy::Holding;
         return std::nullopt;
     }},
    {"--levels", true,
     [](std::string_view v, Options& o) -> Outcome {
         if (!ParseNumber(v, o.levels) || o.levels < 1) {
             return "--levels wants a count of 1 or more, not " + Quoted(v);
         }
         return std::nullopt;
     }},
    {"--record", true,
     [](std::string_view v, Options& o) -> Outcome {
         if (v.empty()) {
             return std::string("--record needs a file name");
         }
         o.record = std::string(v);
         return std::nullopt;
     }},
    {"--replay", true, &ReadReplay},
    {"--gles", false,
     [](std::string_view, Options& o) -> Outcome {
         o.gles = true;
         return std::nullopt;
     }},
    {"--watch-assets", false, &WatchAssets},
    {"--overlay", false, &ShowOverlay},
};

// Returns an exit status when the program should stop right away.
std::optional<int> Parse(int argc, char** argv, Options& options) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (arg == "--version") {
            std::printf("%s %s\n", engine::Application::ProductName().c_str(),
                        engine::Application::Version().c_str());
            return 0;
        }
        const auto flag = std::find_if(std::begin(kFlags), std::end(kFlags),
                                       [&](const Flag& f) { return f.name == arg; });
        if (flag == std::end(kFlags)) {
            std::fprintf(stderr, "flossrun: unknown option '%s'\n%s", argv[i], kUsage);
            return 2;
        }
        std::string_view value;
        if (flag->takesValue) {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "flossrun: %s needs a value\n%s", argv[i], kUsage);
                return 2;
            }
            value = argv[++i];
        }
        if (const std::optional<std::string> error = flag->apply(value, options)) {
            std::fprintf(stderr, "flossrun: %s\n", error->c_str());
            return 2;
        }
    }
    if (options.levels > 0 && !options.autoplay) {
        std::fprintf(stderr,
                     "flossrun: --levels needs --autoplay (only the autopilot counts levels)\n");
        return 2;
    }
    // A replay is the finger: nothing else may press, and the run is the recorded one.
    const bool replay = !options.replay.empty();
    const bool record = !options.record.empty();
    const char* clash = replay && options.autoplay         ? "--replay and --autoplay"
                        : replay && record                 ? "--replay and --record"
                        : replay && options.runway.enabled ? "--replay and --scene runway"
                        : record && options.runway.enabled ? "--record and --scene runway"
                                                           : nullptr;
    if (clash != nullptr) {
        std::fprintf(stderr, "flossrun: %s do not go together\n", clash);
        return 2;
    }
    if (replay) {
        options.seed = options.replaying.seed;
    }
    return std::nullopt;
}

// The defaults that depend on the display and on each other; an exit status when they clash.
std::optional<int> Settle(Session& session) {
    Options& options = session.options;
    session.hasDisplay = Boot::HasDisplay();
    if (!options.headless && !session.hasDisplay) {
        options.headless = true;
    }
    if (options.frames < 0) {
        // An autopilot asked for a number of levels runs until it has played them.
        // So does a replay: it ends with its recording.
        const bool byLevels = options.levels > 0 || !options.replay.empty();
        options.frames = session.Screenshot() ? 1 : byLevels ? -1 : options.headless ? 600 : -1;
    }
    if (session.Screenshot() && options.frames < 1) {
        std::fprintf(stderr, "flossrun: --screenshot needs at least one frame\n");
        return 2;
    }
    return std::nullopt;
}

// The window draws; a plain headless run needs no GL at all. A screenshot without a display
// draws through the same window code on SDL's offscreen driver. False when the screenshot cannot
// be drawn; a window that cannot open otherwise leaves the run headless.
bool OpenWindowOrGoHeadless(Session& session) {
    Options& options = session.options;
    if (options.headless && !session.Screenshot()) {
        return true;
    }
    if (options.headless || !session.hasDisplay) {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
    }
    engine::WindowOptions windowOptions;
    windowOptions.title = engine::Application::ProductName();
    windowOptions.visible = session.Windowed();
    windowOptions.vsync = !session.Screenshot();
    windowOptions.gles = options.gles;
    if (options.width > 0) {
        windowOptions.width = options.width;
        windowOptions.height = options.height;
    }
    Boot::AdjustWindowOptions(windowOptions);
    std::string error;
    session.window = engine::SdlWindow::Open(windowOptions, &error);
    // A display that cannot be reached leaves SDL on a driver that shows nothing: a window
    // nobody sees would play for ever. A driver named in SDL_VIDEODRIVER was asked for.
    const char* asked = std::getenv("SDL_VIDEODRIVER");
    if (session.window && session.hasDisplay && !options.headless && !session.Screenshot() &&
        (session.window->VideoDriver() == "offscreen" ||
         session.window->VideoDriver() == "dummy") &&
        (asked == nullptr || session.window->VideoDriver() != asked)) {
        error = "the display cannot be reached; SDL fell back to its " +
                session.window->VideoDriver() + " driver";
        session.window.reset();
        session.hasDisplay = false;
    }
    if (session.window) {
        return true;
    }
    if (session.Screenshot()) {
        std::fprintf(stderr, "flossrun: cannot draw the screenshot: %s\n", error.c_str());
        return false;
    }
    std::fprintf(stderr, "flossrun: no window (%s); running headless\n", error.c_str());
    options.headless = true;
    if (options.frames < 0 && options.levels < 0) {
        options.frames = 600;
    }
    return true;
}

// The recorder's callback takes no state: the run it counts levels for.
Session* recording = nullptr;

void PrintLevel(const Quoriel::Application::Autopilot::LevelRecord& r) {
    std::printf("frame %4lld  level %d %s  layers %d  outermost %s  frames %ld  currency %d\n",
                static_cast<long long>(engine::Time::FrameCount()), r.level,
                r.won ? "won " : "lost", r.layers,
                r.layers == 0         ? "none"
                : r.outermostPositive ? "positive"
                                      : "negative",
                r.frames, r.currency);
    std::fflush(stdout);
    if (recording->levelsLeft > 0 && --recording->levelsLeft == 0) {
        engine::Application::Quit();
    }
}

// What must see the boot: the report of its events, the autopilot's level lines and the
// preloader's steps.
void InstallReporting(Session& session) {
    session.report.Subscribe();
    const Options& options = session.options;
    if (options.autoplay || !options.replay.empty()) {
        recording = &session;
        session.levelsLeft = options.levels;
        session.recorder.emplace();
        session.recorder->onRecord = &PrintLevel;
    }
    if (!options.record.empty()) {
        session.tape.emplace(options.seed, nullptr);
    }
    if (!options.replay.empty()) {
        session.player.emplace(options.replay, options.replaying);
    }
    if (options.watchAssets) {
        session.watch.emplace();
        session.watch->update =
            Quoriel::Events::Update.Connect({&*session.watch, &Boot::AssetWatch::OnUpdate});
    }
    // The preloader starts the boot when the scene set-up makes it; print its steps.
    Quoriel::Application::Screens::Preloader::SetStepObserver(
        [&session](float progress, const std::string& name) {
            session.bootProgress = progress;
            std::printf("frame %4lld  boot %5.1f%%  %s\n",
                        static_cast<long long>(engine::Time::FrameCount()), progress * 100.0f,
                        name.c_str());
        });
}

// Boots the game; whether it started, the session's boot error naming what stopped it otherwise.
void BootGame(Session& session) {
    const Options& options = session.options;
    Boot::BootOptions boot;
    boot.logLevel = options.logLevel;
    boot.dataDir = options.dataDir;
    boot.assets = options.assets;
    boot.seed = options.seed;
    boot.startup.standInAds = options.standInAds;
    boot.runway = options.runway;
    bool windowFailed = false;
    boot.whilePrefetching = [&](Boot::StartupOptions& startup) {
        windowFailed = !OpenWindowOrGoHeadless(session);
        // Desktop services may open dialogs only over a window the player sees.
        startup.windowed = session.Windowed();
        return !windowFailed;
    };
    boot.beforeScene = [&session] { InstallReporting(session); };
    boot.onFailure = [&session](const std::string& message) {
        if (!session.bootError.empty()) {
            return;
        }
        session.bootError = message.empty() ? "start-up failed (see the log above)" : message;
        // A window says it until the player quits; headless there is no one to wait for.
        if (session.window) {
            Boot::ShowFailureScreen(session.bootError);
        } else {
            engine::Application::Quit();
        }
    };
    session.started = Boot::Boot(boot);
    if (!session.started && windowFailed) {
        session.window.reset();  // said already; nothing to show
    }
}

}  // namespace

void Quoriel::Application::Boot::RunReport::Subscribe() {
    using Quoriel::Events;
    connections.clear();
    connections.push_back(
        Events::ApplicationLoaded.Connect([] { PrintEvent("ApplicationLoaded"); }));
    connections.push_back(
        Events::ApplicationStarted.Connect([] { PrintEvent("ApplicationStarted"); }));
    connections.push_back(Events::PreReset.Connect([] { PrintEvent("PreReset"); }));
    connections.push_back(Events::Reset.Connect([] { PrintEvent("Reset"); }));
    connections.push_back(Events::PostReset.Connect([] { PrintEvent("PostReset"); }));
    connections.push_back(
        Events::ApplicationFinished.Connect([] { PrintEvent("ApplicationFinished"); }));
    connections.push_back(Events::Update.Connect({this, &RunReport::OnUpdate}));
}

void Quoriel::Application::Boot::RunReport::OnUpdate() {
    const long frame = static_cast<long>(engine::Time::FrameCount());
    if (updates == 0) {
        firstUpdateFrame = frame;
    } else if (frame != lastUpdateFrame + 1) {
        gap = true;
    }
    lastUpdateFrame = frame;
    ++updates;
}

void Quoriel::Application::Boot::AssetWatch::OnUpdate() {
    watcher.Advance(engine::Time::UnscaledDeltaTime());
}

// The game's entry, under the name SDL's Android activity calls in the game's library
// (libmain.so); flossrun's main and the desktop stand-in of that library call it too.
extern "C" FLOSS_ENTRY int SDL_main(int argc, char* argv[]) {
    // The event lines are a running report: a reader of a pipe or a file sees each as it happens.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    Options options;
    if (auto status = Parse(argc, argv, options)) {
        return *status;
    }
    auto session = std::make_unique<Session>(std::move(options));
    if (auto status = Settle(*session)) {
        return *status;
    }
    BootGame(*session);
    return Boot::Play(std::move(session));
}
