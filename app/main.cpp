// flossrun: the game. With a display it opens a window; with --headless (or without a display)
// it plays a fixed number of frames with a fixed frame time and prints what happened. With
// --screenshot it draws offscreen when there is no display (or with --headless) and writes the
// last frame as a PNG.

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "app/boot/boot.h"
#include "engine/app/application.h"
#include "engine/app/headless.h"
#include "engine/app/player_loop.h"
#include "engine/app/sdl_window.h"
#include "engine/app/startup.h"
#include "engine/assets/resources.h"
#include "engine/audio/audio_system.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/routine.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/prefs/preferences.h"
#include "engine/render/render_system.h"
#include "engine/render/texture.h"
#include "engine/ui/ui_renderer.h"
#include "frame/events.h"
#include "game/autopilot/autopilot.h"
#include "game/flow/screens.h"

#ifdef __EMSCRIPTEN__
#include "app/browser_main.h"
#endif

namespace {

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
    "  --assets DIR      play from this asset folder, e.g. a copy of the game's\n"
    "                    (default: the folder the game was built with)\n"
    "  --log-level L     trace, debug, info, warning, error or off (default: info)\n"
    "  --stand-in-ads    show interstitial and rewarded ads of the stand-in publisher SDK\n"
    "  --scene runway    play the test track (mouse, touch or space bar to hold)\n"
    "  --hold A-B        on the test track, hold from frame A to frame B of each run (repeatable)\n"
    "  --input FILE      on the test track, holds from a file of \"hold A B\" lines\n"
    "  --autoplay        the autopilot plays: it looks ahead, takes the height that misses\n"
    "                    obstacles and lose gates, holds for good gates and lets go before bad\n"
    "                    ones; --autoplay=careless never holds. One line per level is printed\n"
    "  --levels N        with --autoplay, stop after N levels\n";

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
    FlossRun::Runway::Options runway;
    bool autoplay = false;
    Quoriel::Application::Autopilot::Policy policy =
        Quoriel::Application::Autopilot::Policy::Careful;
    long levels = -1;
};

template <class T>
bool ParseNumber(std::string_view text, T& out) {
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && end == text.data() + text.size();
}

// Returns an exit status when the program should stop right away.
std::optional<int> Parse(int argc, char** argv, Options& options) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        auto value = [&](std::string_view& out) {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "flossrun: %s needs a value\n%s", argv[i], kUsage);
                return false;
            }
            out = argv[++i];
            return true;
        };
        std::string_view v;
        if (arg == "--help" || arg == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        } else if (arg == "--version") {
            std::printf("%s %s\n", engine::Application::ProductName().c_str(),
                        engine::Application::Version().c_str());
            return 0;
        } else if (arg == "--stand-in-ads") {
            options.standInAds = true;
        } else if (arg == "--headless") {
            options.headless = true;
        } else if (arg == "--frames") {
            if (!value(v))
                return 2;
            if (!ParseNumber(v, options.frames) || options.frames < 0) {
                std::fprintf(stderr, "flossrun: --frames wants a whole number >= 0, not '%.*s'\n",
                             static_cast<int>(v.size()), v.data());
                return 2;
            }
        } else if (arg == "--screenshot") {
            if (!value(v))
                return 2;
            options.screenshot = std::string(v);
            if (options.screenshot.empty()) {
                std::fprintf(stderr, "flossrun: --screenshot needs a file name\n");
                return 2;
            }
        } else if (arg == "--size") {
            if (!value(v))
                return 2;
            const size_t x = v.find('x');
            if (x == std::string_view::npos || !ParseNumber(v.substr(0, x), options.width) ||
                !ParseNumber(v.substr(x + 1), options.height) || options.width < 16 ||
                options.height < 16 || options.width > 8192 || options.height > 8192) {
                std::fprintf(stderr,
                             "flossrun: --size wants WIDTHxHEIGHT, each 16 to 8192, not '%.*s'\n",
                             static_cast<int>(v.size()), v.data());
                return 2;
            }
        } else if (arg == "--seed") {
            if (!value(v))
                return 2;
            if (!ParseNumber(v, options.seed)) {
                std::fprintf(stderr, "flossrun: --seed wants a whole number >= 0, not '%.*s'\n",
                             static_cast<int>(v.size()), v.data());
                return 2;
            }
        } else if (arg == "--data-dir" || arg == "--assets") {
            if (!value(v))
                return 2;
            std::error_code ec;
            if (v.empty() || (arg == "--assets" && !std::filesystem::is_directory(v, ec))) {
                std::fprintf(stderr, "flossrun: %s wants a directory, not '%.*s'\n", argv[i - 1],
                             static_cast<int>(v.size()), v.data());
                return 2;
            }
            (arg == "--assets" ? options.assets : options.dataDir) = std::string(v);
        } else if (arg == "--log-level") {
            if (!value(v))
                return 2;
            if (!engine::Log::ParseLevel(v, options.logLevel)) {
                std::fprintf(stderr, "flossrun: unknown log level '%.*s'\n",
                             static_cast<int>(v.size()), v.data());
                return 2;
            }
        } else if (arg == "--scene") {
            if (!value(v))
                return 2;
            if (v != "runway") {
                std::fprintf(stderr, "flossrun: unknown scene '%.*s' (there is: runway)\n",
                             static_cast<int>(v.size()), v.data());
                return 2;
            }
            options.runway.enabled = true;
        } else if (arg == "--hold") {
            if (!value(v))
                return 2;
            std::pair<long, long> range;
            if (!FlossRun::Runway::ParseHold(std::string(v), range)) {
                std::fprintf(stderr, "flossrun: --hold wants FIRST-LAST frames, not '%.*s'\n",
                             static_cast<int>(v.size()), v.data());
                return 2;
            }
            options.runway.holds.push_back(range);
        } else if (arg == "--autoplay" || arg == "--autoplay=careful") {
            options.autoplay = true;
            options.policy = Quoriel::Application::Autopilot::Policy::Careful;
        } else if (arg == "--autoplay=careless") {
            options.autoplay = true;
            options.policy = Quoriel::Application::Autopilot::Policy::Careless;
        } else if (arg == "--levels") {
            if (!value(v))
                return 2;
            if (!ParseNumber(v, options.levels) || options.levels < 1) {
                std::fprintf(stderr, "flossrun: --levels wants a count of 1 or more, not '%.*s'\n",
                             static_cast<int>(v.size()), v.data());
                return 2;
            }
        } else if (arg == "--input") {
            if (!value(v))
                return 2;
            std::string error;
            if (!FlossRun::Runway::ReadInputScript(std::string(v), options.runway, error)) {
                std::fprintf(stderr, "flossrun: %s\n", error.c_str());
                return 2;
            }
        } else {
            std::fprintf(stderr, "flossrun: unknown option '%s'\n%s", argv[i], kUsage);
            return 2;
        }
    }
    return std::nullopt;
}

bool windowVisible(const Options& options, bool hasDisplay) {
    return !options.headless && hasDisplay;
}

// What the headless run prints: the boot's progress, its events, and the per-frame events.
struct RunReport {
    long updates = 0;
    long firstUpdateFrame = 0;
    long lastUpdateFrame = 0;
    bool gap = false;

    void Subscribe() {
        using Quoriel::Events;
        Events::ApplicationLoaded += [] { Print("ApplicationLoaded"); };
        Events::ApplicationStarted += [] { Print("ApplicationStarted"); };
        Events::PreReset += [] { Print("PreReset"); };
        Events::Reset += [] { Print("Reset"); };
        Events::PostReset += [] { Print("PostReset"); };
        Events::ApplicationFinished += [] { Print("ApplicationFinished"); };
        Events::Update += {this, &RunReport::OnUpdate};
    }
    static void Print(const char* event) {
        std::printf("frame %4lld  event %s\n", static_cast<long long>(engine::Time::FrameCount()),
                    event);
    }
    void OnUpdate() {
        const long frame = static_cast<long>(engine::Time::FrameCount());
        if (updates == 0) {
            firstUpdateFrame = frame;
        } else if (frame != lastUpdateFrame + 1) {
            gap = true;
        }
        lastUpdateFrame = frame;
        ++updates;
    }
};

}  // namespace

int main(int argc, char** argv) {
    Options options;
    if (auto status = Parse(argc, argv, options)) {
        return *status;
    }
#ifdef __EMSCRIPTEN__
    const bool hasDisplay = true;  // the page's canvas
#else
    const bool hasDisplay = std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY");
#endif
    const bool screenshot = !options.screenshot.empty();
    if (!options.headless && !hasDisplay) {
        options.headless = true;
    }
    if (options.frames < 0) {
        // An autopilot asked for a number of levels runs until it has played them.
        const bool byLevels = options.autoplay && options.levels > 0;
        options.frames = screenshot ? 1 : byLevels ? 1000000 : options.headless ? 600 : -1;
    }
    if (screenshot && options.frames < 1) {
        std::fprintf(stderr, "flossrun: --screenshot needs at least one frame\n");
        return 2;
    }

    static RunReport report;  // subscribed with its address; in the browser frames outlive main
    static Quoriel::Application::Autopilot::Pilot pilot(options.policy);
    static std::optional<Quoriel::Application::Autopilot::Recorder> recorder;
    static long levelsToPlay = options.levels;
#ifdef __EMSCRIPTEN__
    static float bootProgress = 0.0f;  // for the page's status
#endif
    std::unique_ptr<engine::SdlWindow> window;
    bool windowFailed = false;
    FlossRun::BootOptions boot;
    boot.logLevel = options.logLevel;
    boot.dataDir = options.dataDir;
    boot.assets = options.assets;
    boot.seed = options.seed;
    boot.startup.windowed = windowVisible(options, hasDisplay);
    boot.startup.standInAds = options.standInAds;
    boot.runway = options.runway;
    // The window draws; a plain headless run needs no GL at all. A screenshot without a display
    // draws through the same window code on SDL's offscreen driver.
    boot.whilePrefetching = [&] {
        if (options.headless && !screenshot) {
            return true;
        }
        if (options.headless || !hasDisplay) {
            setenv("SDL_VIDEODRIVER", "offscreen", 0);
        }
        engine::WindowOptions windowOptions;
        windowOptions.title = engine::Application::ProductName();
        windowOptions.visible = !options.headless && hasDisplay;
        windowOptions.vsync = !screenshot;
        if (options.width > 0) {
            windowOptions.width = options.width;
            windowOptions.height = options.height;
        }
#ifdef __EMSCRIPTEN__
        windowOptions.resizable = false;  // the page scales the canvas
#endif
        std::string error;
        window = engine::SdlWindow::Open(windowOptions, &error);
        if (!window) {
            if (screenshot) {
                std::fprintf(stderr, "flossrun: cannot draw the screenshot: %s\n", error.c_str());
                windowFailed = true;
                return false;
            }
            std::fprintf(stderr, "flossrun: no window (%s); running headless\n", error.c_str());
            options.headless = true;
            boot.startup.windowed = false;
            if (options.frames < 0) {
                options.frames = 600;
            }
        }
        return true;
    };
    boot.beforeScene = [&] {
        report.Subscribe();
        if (options.autoplay) {
            recorder.emplace();
            recorder->onRecord = [](const Quoriel::Application::Autopilot::LevelRecord& r) {
                std::printf(
                    "frame %4lld  level %d %s  layers %d  outermost %s  frames %ld  "
                    "currency %d\n",
                    static_cast<long long>(engine::Time::FrameCount()), r.level,
                    r.won ? "won " : "lost", r.layers,
                    r.layers == 0         ? "none"
                    : r.outermostPositive ? "positive"
                                          : "negative",
                    r.frames, r.currency);
                std::fflush(stdout);
                if (levelsToPlay > 0 && --levelsToPlay == 0) {
                    engine::Application::Quit();
                }
            };
        }
        // The preloader starts the boot when the scene set-up makes it; print its steps.
        Quoriel::Application::Screens::Preloader::SetStepObserver(
            [](float progress, const std::string& name) {
#ifdef __EMSCRIPTEN__
                bootProgress = progress;
#endif
                std::printf("frame %4lld  boot %5.1f%%  %s\n",
                            static_cast<long long>(engine::Time::FrameCount()), progress * 100.0f,
                            name.c_str());
            });
    };
    const bool ok = FlossRun::Boot(boot);
    if (windowFailed) {
        return 1;
    }
    if (!ok) {
        std::fprintf(stderr, "flossrun: start-up failed (see the log above)\n");
        return 1;
    }

#ifdef __EMSCRIPTEN__
    // The page drives the frames from here on; without WebGL 2 there is nothing to run (the
    // message above says why), and a blocking run would hang the page.
    return window ? FlossRun::PlayInBrowser(std::move(window), bootProgress,
                                            options.autoplay ? &pilot : nullptr)
                  : 1;
#endif
    long frames = 0;
    bool saved = true;
    // Sound plays in a real window; headless runs and screenshots keep the silent backend,
    // where sources still keep their time.
    const bool sound = window && windowVisible(options, hasDisplay) && !screenshot;
    if (window) {
        // The sound device can take a while to open: the first frame does not wait for it.
        window->onFirstFrameShown = [sound] {
            std::printf("frame %4lld  first frame shown\n",
                        static_cast<long long>(engine::Time::FrameCount()));
            std::fflush(stdout);
            if (sound) {
                engine::AudioSystem::Instance().StartDevice();
            }
        };
        // Screenshots are reproducible: every frame lasts the headless frame time.
        const float frameTime = screenshot ? 1.0f / 60.0f : 0.0f;
        if (options.runway.enabled) {
            window->SetInput(&FlossRun::Runway::Input(window.get()));
        } else if (options.autoplay) {
            pilot.SetInner(window.get());
            window->SetInput(&pilot);
        }
        frames = window->Run(options.frames, frameTime, [&](long frame) {
            if (screenshot && frame >= options.frames) {
                engine::Texture2D image;
                engine::RenderSystem::Instance().CaptureScreen(image);
                saved = image.WritePNG(options.screenshot);
                if (saved) {
                    std::printf("frame %4ld  screenshot %s (%d x %d)\n", frame,
                                options.screenshot.c_str(), image.Width(), image.Height());
                }
                return false;
            }
            return true;
        });
    } else {
        engine::HeadlessRunner runner;
        if (options.runway.enabled) {
            runner.SetInput(&FlossRun::Runway::Input(nullptr));
        } else if (options.autoplay) {
            runner.SetInput(&pilot);
        }
        frames = runner.Run(options.frames);
    }
    engine::PlayerLoop::NotifyQuit();
    if (sound) {
        engine::AudioSystem::Instance().StopBackend();
    }
    // Cached text images are engine objects: they go while the window's context and the object
    // table still exist, not with the renderer's static at exit.
    engine::UninstallUiRenderer();
    window.reset();
    // A boot cut short by --frames leaves its routine suspended; end it before the process does.
    engine::Routines::Clear();

    std::printf("ran %ld frames", frames);
    if (report.updates > 0) {
        std::printf("; Update raised %ld times, frames %ld to %ld%s", report.updates,
                    report.firstUpdateFrame, report.lastUpdateFrame,
                    report.gap ? " (with gaps)" : ", every frame");
    } else {
        std::printf("; Update never raised (the boot did not finish)");
    }
    std::printf("\n");
    if (!saved) {
        std::fprintf(stderr, "flossrun: the screenshot could not be written\n");
        return 1;
    }
    const int errors = engine::Log::UnhandledCount();
    if (errors > 0) {
        std::fprintf(stderr, "flossrun: %d error(s) stopped an operation (see the log)\n", errors);
        return 1;
    }
    return 0;
}
