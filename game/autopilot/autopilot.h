#pragma once

#include <vector>

#include "appframe/connection.h"
#include "engine/core/object.h"
#include "engine/input/input.h"
#include "entities/node.h"

namespace Quoriel::Application::Entities {
class Interactable;
}  // namespace Quoriel::Application::Entities

namespace Quoriel::Application::Autopilot {

enum class Policy {
    Careful,   // looks ahead: holds or lets go to miss obstacles and lose gates, holds for good
               // gates and lets go before bad ones
    Careless,  // never holds
    Holding,   // holds all the way, from the start to the finish line
};

// Plays the game through the pointer, as a finger would: taps to start, holds and releases
// along the track by its policy, and taps on the finish screen to go on. Wraps another input
// source (a window's), whose events pass through.
class Pilot final : public engine::InputSource {
public:
    explicit Pilot(Policy policy, engine::InputSource* inner = nullptr);

    void Poll(long frame, std::vector<engine::InputEvent>& out) override;

    void SetInner(engine::InputSource* source) { inner = source; }
    Policy GetPolicy() const { return policy; }
    bool IsHolding() const { return holding; }

    // What the pilot knows of the runner in a frame: the stretch of track its body and candy
    // cover, how far below and above its own height each of them reaches, the heights it goes
    // to released (run) and held (roll), and its speed along the track.
    struct Runner {
        float back = 0.0f;
        float front = 0.0f;
        float bodyLow = 0.0f;
        float bodyHigh = 0.0f;
        float candyLow = 0.0f;
        float candyHigh = 0.0f;
        float runHeight = 0.0f;
        float rollHeight = 0.0f;
        float speed = 0.0f;
    };

    // Whether the careful policy wants the finger down for `runner` given what is ahead
    // (`current` is what the finger does now). Something that ends the run comes first: the
    // pilot takes the height that misses it, even when that means leaving a good gate early.
    bool WantsHold(const Runner& runner, bool current) const;

private:
    enum class Kind { GoodGate, BadGate, Hazard };
    // What the nearest mark asks of the finger; Nothing when no mark ahead asks anything.
    enum class Want { Nothing, LetGo, Hold };
    // The game-flow state a poll sees; None before the first and outside the three.
    enum class Flow { None, Menu, Game, Finish };
    // An element along the track: its stretch of track and, for an obstacle or a lose gate,
    // the heights it blocks.
    struct Mark {
        float zMin;
        float zMax;
        float yMin;
        float yMax;
        Kind kind;
    };
    void ReadLevel(Quoriel::Entities::Node& root);
    // How far the runner at `height` reaches into the heights `m` blocks (0 when it misses).
    static float Overlap(const Mark& m, const Runner& runner, float height);
    void Press(std::vector<engine::InputEvent>& out);
    void Release(std::vector<engine::InputEvent>& out);

    Policy policy;
    engine::InputSource* inner;
    engine::Weak<Quoriel::Entities::Node> level;
    std::vector<Mark> marks;                     // along the track, nearest first
    std::vector<Entities::Interactable*> found;  // what ReadLevel finds, kept for its capacity
    bool holding = false;
    long stateFrames = 0;  // frames spent in the current flow state
    Flow lastState = Flow::None;
};

// What one played level came to: its number, the verdict, the candy's layers and its outermost
// layer's kind, the frames from its start to its end, and the currency after it.
struct LevelRecord {
    int level = 0;
    bool won = false;
    int layers = 0;
    bool outermostPositive = false;
    long frames = 0;
    int currency = 0;
};

// Records every level from its start to its end; `onRecord` (if set) hears each at once.
class Recorder {
public:
    Recorder();
    Recorder(const Recorder&) = delete;
    Recorder& operator=(const Recorder&) = delete;

    const std::vector<LevelRecord>& Records() const { return records; }
    void (*onRecord)(const LevelRecord& record) = nullptr;

private:
    void OnLevelStarted(int level);
    void OnLevelFinished(int level);

    std::vector<LevelRecord> records;
    long startFrame = 0;
    // Last, so that they end first: no handler runs on a recorder half torn down.
    Connection levelStarted;
    Connection levelFinished;
};

}  // namespace Quoriel::Application::Autopilot
