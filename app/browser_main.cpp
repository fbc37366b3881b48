#include "app/browser_main.h"

#include <utility>

#include "engine/app/browser_loop.h"
#include "engine/audio/audio_system.h"
#include "engine/prefs/preferences.h"
#include "frame/events.h"

namespace FlossRun {

namespace {

bool loaded = false;
bool paused = false;
bool sound = false;
const float* progress = nullptr;

double Flag(bool value) {
    return value ? 1.0 : 0.0;
}

}  // namespace

int PlayInBrowser(std::unique_ptr<engine::SdlWindow> window, const float& bootProgress) {
    using engine::BrowserLoop;
    using Quoriel::Events;
    progress = &bootProgress;
    engine::Preferences::SetSavedHook(&BrowserLoop::SyncStorage);

    Events::ApplicationLoaded += [] { loaded = true; };
    // The pause event's argument is always false: the pair of events tells pause from resume.
    Events::ApplicationPaused += [](bool) { paused = true; };
    Events::ApplicationResumed += [] { paused = false; };
    BrowserLoop::AddStatus("bootProgress", [] { return static_cast<double>(*progress); });
    BrowserLoop::AddStatus("loaded", [] { return Flag(loaded); });
    BrowserLoop::AddStatus("paused", [] { return Flag(paused); });
    BrowserLoop::AddStatus("sound", [] { return Flag(sound); });
    BrowserLoop::AddStatus("level", [] { return engine::Preferences::GetInt("values.level", 0); });

    BrowserLoop::Run(std::move(window),
                     [] { sound = engine::AudioSystem::Instance().StartDevice(); });
    return 0;
}

}  // namespace FlossRun
