#include "app/browser_main.h"

#include <functional>
#include <utility>

#include "engine/app/browser_loop.h"
#include "engine/audio/audio_system.h"
#include "engine/prefs/preferences.h"
#include "frame/events.h"
#include "framework/device/device.h"
#include "game/entities/player.h"
#include "game/flow/state_machines.h"
#include "game/managers/characters_manager.h"
#include "game/managers/levels_manager.h"

namespace FlossRun {

namespace {

bool loaded = false;
bool paused = false;
bool sound = false;
const float* progress = nullptr;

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

}  // namespace

int PlayInBrowser(std::unique_ptr<engine::SdlWindow> window, const float& bootProgress,
                  Quoriel::Application::Autopilot::Pilot* autopilot) {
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
    BrowserLoop::AddStatus("screen", &Screen);
    BrowserLoop::AddStatus("playerState", &PlayerState);
    BrowserLoop::AddStatus("finishBanner", &FinishBanner);
    BrowserLoop::AddStatus("buildInfo", [] { return Flag(Quoriel::Build::info().has_value()); });

    std::function<engine::InputSource*(engine::InputSource&)> input;
    if (autopilot != nullptr) {
        // The pilot lives as long as the program (main keeps it static).
        input = [autopilot](engine::InputSource& windowInput) -> engine::InputSource* {
            autopilot->SetInner(&windowInput);
            return autopilot;
        };
    }
    BrowserLoop::Run(
        std::move(window), [] { sound = engine::AudioSystem::Instance().StartDevice(); },
        std::move(input));
    return 0;
}

}  // namespace FlossRun
