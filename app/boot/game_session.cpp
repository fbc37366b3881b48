/*
 * Runs the game inside the calling process and turns its level events into state that a caller can
 * step towards. Start has to succeed first: its hooks store the starting level and connect the two
 * handlers, and the pilot becomes the input source last. From then on Frame ticks the player loop,
 * the handlers change underWay_ and finished_, and the Play loops watch those two to know when to
 * stop.
 */
#include "app/boot/game_session.h"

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

namespace Quoriel::Application::Boot {

using Managers::LevelsManager;

GameSession::GameSession(std::string dataDir, int level, After after)
    : dataDir_(std::move(dataDir)),
      level_(level),
      after_(after),
      pilot_(Autopilot::Policy::Careful) {}

// The connections and the input source point into this object, so they are cut before its members
// go. The folder is deleted last, after the prefetch is stopped.
GameSession::~GameSession() {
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
    // flossrun's own boot; the log keeps to warnings so what the caller prints stays readable.
    BootOptions boot;
    boot.logLevel = engine::LogLevel::Warning;
    boot.dataDir = dataDir_;
    boot.whilePrefetching = [this](StartupOptions&) {
        engine::Preferences::SetInt(LevelsManager::levelStorageKey, level_);
        return true;
    };
    boot.beforeScene = [this] {
        levelStarted_ = Quoriel::Events::LevelStarted.Connect({this, &GameSession::OnLevelStarted});
        levelFinished_ =
            Quoriel::Events::LevelFinished.Connect({this, &GameSession::OnLevelFinished});
    };
    if (!Boot(boot)) {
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
    // Kept from the start of the level because a win has moved the stored index by the time
    // OnLevelFinished runs. With level 7 won the store already says 8; playing_ + 1 is still 8,
    // not 9.
    playing_ = LevelsManager::GetCurrentLevelIndex();
}

void GameSession::OnLevelFinished(int /*level*/) {
    underWay_ = false;
    lastWon_ = LevelsManager::IsCurrentLevelSucceed();
    ++finished_;
    // Won or lost, the level chosen here (a win has just stored the next by itself).
    LevelsManager::SetCurrentLevelIndex(after_ == After::SameLevel ? level_ : playing_ + 1);
}

long GameSession::PlayToLevelStart(long limit) {
    long frames = 0;
    while (!underWay_ && frames < limit) {
        Frame();
        ++frames;
    }
    // A level already under way gives 0 without a tick, so -1 alone means failure.
    return underWay_ ? frames : -1;
}

long GameSession::PlayLevel(long limit, engine::InlineFunction<void()> afterFrame) {
    // The count of finished levels is compared, not underWay_, so an end is noticed even if the
    // next level starts within the same tick.
    const long before = finished_;
    long frames = 0;
    while (finished_ == before && frames < limit) {
        Frame();
        ++frames;
        if (afterFrame) {
            afterFrame();
        }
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

}  // namespace Quoriel::Application::Boot
