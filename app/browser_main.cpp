// The browser's loop: once the window is open, the page's read-only status, saves written on to
// the browser's storage, sound started by the first tap; then the page's animation frames drive
// the game. It does not return.

#include <cstdio>
#include <functional>
#include <memory>
#include <utility>

#include "app/session.h"
#include "appframe/connection.h"
#include "appframe/events.h"
#include "engine/app/browser_loop.h"
#include "engine/audio/audio_system.h"
#include "engine/core/time.h"
#include "engine/prefs/preferences.h"
#include "framework/device/device.h"
#include "game/entities/player.h"
#include "game/flow/state_machines.h"
#include "game/managers/characters_manager.h"
#include "game/managers/levels_manager.h"

namespace Quoriel::Application::Boot {

namespace {

bool loaded = false;
bool paused = false;
bool sound = false;
// What the page's status follows, for as long as the page shows the game.
StaticConnections connections;
// The run, kept for as long as the page shows it: the page's frames outlive main.
std::unique_ptr<Session> session_;

double Flag(bool value) {
    return value ? 1.0 : 0.0;
}

// The player's state for the page: 0 no player (or waiting at the start), 1 run, 2 roll-run,
// 3 finished or lost.
double PlayerState() {
    using Quoriel::Application::Managers::CharactersManager;
    Quoriel::Application::Entities::Player* player = CharactersManager::GetPlayer();
    if (player == nullptr) {
        return 0.0;
    }
    if (player->IsRollState()) {
        return 2.0;
    }
    if (player->IsRunState()) {
        return 1.0;
    }
    return player->IsFinishedState() || player->IsLosedState() ? 3.0 : 0.0;
}

// The game's screen: 0 none yet (booting), 1 menu, 2 game, 3 finish.
double Screen() {
    using Quoriel::Application::Controllers::GlobalStateMachine;
    return GlobalStateMachine::IsMenuState()     ? 1.0
           : GlobalStateMachine::IsGameState()   ? 2.0
           : GlobalStateMachine::IsFinishState() ? 3.0
                                                 : 0.0;
}

// The finish banner on screen: 0 none, 1 the win banner, 2 the lose banner. Both show in the
// finish state, picked by the outcome of the level.
double FinishBanner() {
    using Quoriel::Application::Controllers::GlobalStateMachine;
    using Quoriel::Application::Managers::LevelsManager;
    if (!GlobalStateMachine::IsFinishState() || !LevelsManager::IsCurrentLevelFinished()) {
        return 0.0;
    }
    return LevelsManager::IsCurrentLevelSucceed() ? 1.0 : 2.0;
}

// The page's frames stopped because the game quit: a replay ended, or refused its recording.
// A refusal is said as the desktop says it, on the page's error output, which the page shows.
void Ended() {
    if (session_->player && session_->player->Refusal()) {
        std::fprintf(stderr, "flossrun: %s\n", session_->player->Refusal()->c_str());
    } else if (session_->player) {
        std::printf("replay ended after %ld frames\n",
                    static_cast<long>(engine::Time::FrameCount()));
    }
    std::fflush(stdout);
}

}  // namespace

bool HasDisplay() {
    return true;  // the page's canvas
}

void AdjustWindowOptions(engine::WindowOptions& options) {
    options.resizable = false;  // the page scales the canvas
}

int Play(std::unique_ptr<Session> session) {
    using engine::BrowserLoop;
    using Quoriel::Events;
    // Without WebGL 2 there is nothing to run (the message above says why), and a blocking run
    // would hang the page.
    if (!session->window) {
        return 1;
    }
    session_ = std::move(session);
    engine::Preferences::SetSavedHook(&BrowserLoop::SyncStorage);

    connections += Events::ApplicationLoaded.Connect([] { loaded = true; });
    // The pause event's argument is always false: the pair of events tells pause from resume.
    connections += Events::ApplicationPaused.Connect([](bool) { paused = true; });
    connections += Events::ApplicationResumed.Connect([] { paused = false; });
    BrowserLoop::AddStatus("bootProgress",
                           [] { return static_cast<double>(session_->bootProgress); });
    BrowserLoop::AddStatus("loaded", [] { return Flag(loaded); });
    BrowserLoop::AddStatus("paused", [] { return Flag(paused); });
    BrowserLoop::AddStatus("sound", [] { return Flag(sound); });
    BrowserLoop::AddStatus("level", [] { return engine::Preferences::GetInt("values.level", 0); });
    BrowserLoop::AddStatus("screen", &Screen);
    BrowserLoop::AddStatus("playerState", &PlayerState);
    BrowserLoop::AddStatus("finishBanner", &FinishBanner);
    BrowserLoop::AddStatus("buildInfo", [] { return Flag(Quoriel::Build::info().has_value()); });

    BrowserLoop::Hooks hooks;
    hooks.firstGesture = [] { sound = engine::AudioSystem::Instance().StartDevice(); };
    hooks.input = [](engine::InputSource& window) { return session_->Input(&window); };
    hooks.fixedFrameTime = session_->FixedStep() ? 1.0f / 60.0f : 0.0f;
    hooks.ended = &Ended;
    BrowserLoop::Run(std::move(session_->window), std::move(hooks));
    return 0;
}

}  // namespace Quoriel::Application::Boot
