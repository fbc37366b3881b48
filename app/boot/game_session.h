#pragma once

// The game started in this process by flossrun's own boot (the start-up table, the Main scene
// whose preloader starts the boot), headless unless the caller opens a window, with the careful
// autopilot on the pointer and the game's files in a folder of the caller's own. The level
// benchmarks and the level maps play on it.

#include <string>

#include "appframe/connection.h"
#include "engine/core/inline_function.h"
#include "game/autopilot/autopilot.h"

namespace Quoriel::Application::Boot {

class GameSession {
public:
    // What is played after a level ends, won or lost.
    enum class After {
        SameLevel,  // the first level again
        NextLevel,  // the level after the one that ended
    };

    // Keeps the game's files in `dataDir` (emptied first, removed at the end) and starts at
    // level `level`.
    GameSession(std::string dataDir, int level, After after = After::SameLevel);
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
    // Plays the level to its end, calling `afterFrame` after each frame; the frames it took, or
    // -1 when it did not end within `limit`.
    long PlayLevel(long limit = 20000, engine::InlineFunction<void()> afterFrame = {});
    // Up to `count` frames of the level under way, fewer when it ends first; the frames played.
    long PlayFrames(long count);

    bool LevelUnderWay() const { return underWay_; }
    bool LastLevelWon() const { return lastWon_; }
    int Level() const { return level_; }
    // Whether the pilot holds the finger down now.
    bool PilotHolding() const { return pilot_.IsHolding(); }

private:
    void OnLevelStarted(int level);
    void OnLevelFinished(int level);

    std::string dataDir_;
    int level_;
    After after_;
    Autopilot::Pilot pilot_;
    bool underWay_ = false;
    bool lastWon_ = false;
    int playing_ = 0;  // the level under way, or the last one
    long finished_ = 0;
    Connection levelStarted_;
    Connection levelFinished_;
};

}  // namespace Quoriel::Application::Boot
