// The desktop's (and Android's) loop: a window when one is open, headless otherwise; then the
// shutdown and the closing line.

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "app/session.h"
#ifdef FLOSS_OVERLAY
#include "app/overlay/overlay.h"
#endif
#include "engine/app/headless.h"
#include "engine/app/player_loop.h"
#include "engine/assets/resources.h"
#include "engine/audio/audio_system.h"
#include "engine/core/log.h"
#include "engine/core/routine.h"
#include "engine/core/time.h"
#include "engine/render/render_system.h"
#include "engine/render/texture.h"
#include "engine/ui/ui_renderer.h"

namespace Quoriel::Application::Boot {

namespace {

// Sound plays in a real window; headless runs and screenshots keep the silent backend, where
// sources still keep their time.
bool Sound(const Session& session) {
    return session.window && session.Windowed() && !session.Screenshot();
}

// Plays the frames in the window; `saved` says whether a screenshot asked for was written.
long RunWindow(Session& session, bool& saved) {
    engine::SdlWindow& window = *session.window;
    const Options& options = session.options;
    // The sound device can take a while to open: the first frame does not wait for it.
    window.onFirstFrameShown = [sound = Sound(session)] {
        std::printf("frame %4lld  first frame shown\n",
                    static_cast<long long>(engine::Time::FrameCount()));
        std::fflush(stdout);
        if (sound) {
            engine::AudioSystem::Instance().StartDevice();
        }
    };
    window.SetInput(session.Input(&window));
#ifdef FLOSS_OVERLAY
    // Hidden until F1 (or --overlay); it goes with this function, before the window.
    Overlay::Overlay overlay;
    overlay.Attach(window);
    overlay.SetShown(options.overlay);
#endif
    // Screenshots and recorded runs are reproducible: every frame lasts the headless frame time.
    const float frameTime = session.FixedStep() ? 1.0f / 60.0f : 0.0f;
    return window.Run(options.frames, frameTime, [&](long frame) {
        if (!session.Screenshot() || frame < options.frames) {
            return true;
        }
        engine::Texture2D image;
        engine::RenderSystem::Instance().CaptureScreen(image);
        saved = image.WritePNG(options.screenshot);
        if (saved) {
            std::printf("frame %4ld  screenshot %s (%d x %d)\n", frame, options.screenshot.c_str(),
                        image.Width(), image.Height());
        }
        return false;
    });
}

long RunHeadless(Session& session) {
    engine::HeadlessRunner runner;
    runner.SetInput(session.Input(nullptr));
    return runner.Run(session.options.frames);
}

void ShutDown(Session& session) {
    engine::PlayerLoop::NotifyQuit();
    if (Sound(session)) {
        engine::AudioSystem::Instance().StopBackend();
    }
    // Cached text images are engine objects: they go while the window's context and the object
    // table still exist, not with the renderer's static at exit.
    engine::UninstallUiRenderer();
    session.window.reset();
    // A boot cut short by --frames leaves its routine suspended; end it before the process does.
    engine::Routines::Clear();
    engine::Resources::StopPrefetch();
}

// The closing line; the exit status.
int Conclude(const Session& session, long frames, bool saved, bool recorded) {
    if (!session.bootError.empty()) {
        std::fprintf(stderr, "flossrun: the game could not start:\n%s\n",
                     session.bootError.c_str());
        return 1;
    }
    if (!session.started) {
        return 1;  // the window or the screenshot could not open, and said why
    }
    if (session.player && session.player->Refusal()) {
        std::fprintf(stderr, "flossrun: %s\n", session.player->Refusal()->c_str());
        return 2;
    }
    const RunReport& report = session.report;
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
    const Options& options = session.options;
    if (session.levelsLeft > 0 && options.frames >= 0 && frames >= options.frames) {
        std::fprintf(stderr, "flossrun: --frames %ld ended the run after %ld of %ld levels\n",
                     options.frames, options.levels - session.levelsLeft, options.levels);
        return 1;
    }
    if (!recorded) {
        return 1;  // said when it was written
    }
    const int errors = engine::Log::UnhandledCount();
    if (errors > 0) {
        std::fprintf(stderr, "flossrun: %d error(s) stopped an operation (see the log)\n", errors);
        return 1;
    }
    return 0;
}

}  // namespace

bool HasDisplay() {
#ifdef __ANDROID__
    return true;  // the activity's surface
#else
    return std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY");
#endif
}

void AdjustWindowOptions(engine::WindowOptions& /*options*/) {}

int Play(std::unique_ptr<Session> session) {
    bool saved = true;
    long frames = 0;
    // A window shows what stopped a start as it shows a failed boot routine; headless, a start
    // that failed plays no frame. Either way it ends through the one shutdown.
    if (session->window) {
        frames = RunWindow(*session, saved);
    } else if (session->started && session->bootError.empty()) {
        frames = RunHeadless(*session);
    }
    // A run that never reached the game has nothing to keep, and a file there stays as it is.
    bool recorded = true;
    if (session->tape && session->tape->Started()) {
        std::string error;
        recorded = Replay::Write(session->options.record, session->tape->Finish(), error);
        if (recorded) {
            std::printf("recorded %zu holds in '%s'\n", session->tape->Finish().holds.size(),
                        session->options.record.c_str());
        } else {
            std::fprintf(stderr, "flossrun: %s\n", error.c_str());
        }
    }
    ShutDown(*session);
    return Conclude(*session, frames, saved, recorded);
}

}  // namespace Quoriel::Application::Boot
