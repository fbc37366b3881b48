#pragma once

// The game started in this process by flossrun's own boot (the start-up table, the Main scene
// whose preloader starts the boot), with the careful autopilot on the pointer and the game's
// files in a folder of the benchmark's own. The level benchmarks play on it.

#include <string>

#include "appframe/connection.h"

#include "game/autopilot/autopilot.h"

namespace bench {

class GameSession {
public:
    // Keeps the game's files in `dataDir` (emptied first) and starts at level `level`; every
    // level after the first is that level again.
    GameSession(std::string dataDir, int level);
    ~GameSession();
    GameSession(const GameSession&) = delete;
    GameSession& operator=(const GameSession&) = delete;

    // Runs the start-up phases and loads the first scene; false when a step failed.
    bool Start();
    // Gives the pilot the window's input to pass on (null: none).
    void SetWindowInput(engine::InputSource* window) { pilot_.SetInner(window); }

    // One frame of the whole player loop, of a 60th of a second.
    static void Frame();
    // Frames until the level is under way (the boot, or the finish screen and the menu, then
    // the pilot's tap); the frames it took, or -1 when it is not under way within `limit`.
    long PlayToLevelStart(long limit = 5000);
    // Plays the level to its end; the frames it took, or -1 when it did not end within `limit`.
    long PlayLevel(long limit = 20000);
    // Up to `count` frames of the level under way, fewer when it ends first; the frames played.
    long PlayFrames(long count);

    bool LevelUnderWay() const { return underWay_; }
    bool LastLevelWon() const { return lastWon_; }
    int Level() const { return level_; }

private:
    void OnLevelStarted(int level);
    void OnLevelFinished(int level);

    std::string dataDir_;
    int level_;
    Quoriel::Application::Autopilot::Pilot pilot_;
    bool underWay_ = false;
    bool lastWon_ = false;
    long finished_ = 0;
    Quoriel::Connection levelStarted_;
    Quoriel::Connection levelFinished_;
};

}  // namespace bench
