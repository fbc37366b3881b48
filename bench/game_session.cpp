/*
 * Boots the game in this process and plays one level again and again by ticking the player loop
 * with an autopilot as input. Start empties the data folder, boots with hooks that store the level
 * and connect the level events, then installs the pilot. From there the event handlers update the
 * session's fields, while the Play methods tick frames and watch those fields. A caller therefore
 * runs Start, then PlayToLevelStart, then PlayLevel or PlayFrames.
 */
#include "game_session.h"

#include <filesystem>
#include <system_error>
#include <utility>

#include "app/boot/boot.h"
#include "appframe/events.h"
#include "engine/app/player_loop.h"
#include "engine/assets/resources.h"
#include "engine/core/routine.h"
#include "engine/prefs/preferences.h"
#include "game/flow/state_machines.h"
#include "game/managers/levels_manager.h"

namespace bench {

using Quoriel::Application::Managers::LevelsManager;

GameSession::GameSession(std::string dataDir, int level)
    : dataDir_(std::move(dataDir)),
      level_(level),
      pilot_(Quoriel::Application::Autopilot::Policy::Careful) {}

GameSession::~GameSession() {
    // The events and the input source point into this object, so they are let go first; the folder
    // goes last, after prefetching is told to stop.
    levelStarted_.Disconnect();
    levelFinished_.Disconnect();
    engine::PlayerLoop::SetInputSource(nullptr);
    engine::Routines::Clear();
    engine::Resources::StopPrefetch();
    std::error_code ec;
    std::filesystem::remove_all(dataDir_, ec);
}

bool GameSession::Start() {
    std::error_code ec;
    std::filesystem::remove_all(dataDir_, ec);
    std::filesystem::create_directories(dataDir_, ec);
    // flossrun's own boot; the log keeps to warnings so the benchmark's table stays readable.
    Quoriel::Application::Boot::BootOptions boot;
    boot.logLevel = engine::LogLevel::Warning;
    boot.dataDir = dataDir_;
    boot.whilePrefetching = [this](Quoriel::Application::Boot::StartupOptions&) {
        engine::Preferences::SetInt(LevelsManager::levelStorageKey, level_);
        return true;
    };
    // Connected before the scene loads, so that a level starting early is not missed.
    boot.beforeScene = [this] {
        levelStarted_ = Quoriel::Events::LevelStarted.Connect({this, &GameSession::OnLevelStarted});
        levelFinished_ =
            Quoriel::Events::LevelFinished.Connect({this, &GameSession::OnLevelFinished});
    };
    if (!Quoriel::Application::Boot::Boot(boot)) {
        return false;
    }
    engine::PlayerLoop::SetInputSource(&pilot_);
    return true;
}

void GameSession::Frame() {
    engine::PlayerLoop::Tick(1.0f / 60.0f);
}

void GameSession::OnLevelStarted(int /*level*/) {
    underWay_ = true;
}

void GameSession::OnLevelFinished(int /*level*/) {
    underWay_ = false;
    // Read before the level index is set back below.
    lastWon_ = LevelsManager::IsCurrentLevelSucceed();
    ++finished_;
    // The same level again after this one, won or lost (a win has just stored the next).
    LevelsManager::SetCurrentLevelIndex(level_);
}

long GameSession::PlayToLevelStart(long limit) {
    long frames = 0;
    while (!underWay_ && frames < limit) {
        Frame();
        ++frames;
    }
    return underWay_ ? frames : -1;
}

long GameSession::PlayLevel(long limit) {
    const long before = finished_;
    long frames = 0;
    // Watches the count rather than `underWay_`, so an end on the very last allowed frame still
    // counts.
    while (finished_ == before && frames < limit) {
        Frame();
        ++frames;
    }
    return finished_ == before ? -1 : frames;
}

long GameSession::PlayFrames(long count) {
    const long before = finished_;
    long frames = 0;
    while (finished_ == before && frames < count) {
        Frame();
        ++frames;
    }
    return frames;
}

}  // namespace bench
