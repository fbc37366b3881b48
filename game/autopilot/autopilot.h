#pragma once

#include <vector>

#include "engine/core/object.h"
#include "engine/input/input.h"
#include "framework/entities/node.h"

namespace Quoriel::Application::Entities {
class Interactable;
}  // namespace Quoriel::Application::Entities

namespace Quoriel::Application::Autopilot {

enum class Policy {
    Careful,   // looks ahead: holds for good gates and under bars, lets go before the rest
    Careless,  // never holds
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

    // Whether the careful policy wants the finger down for a runner at `z` given what is ahead
    // (`current` is what the finger does now).
    bool WantsHold(float z, bool current) const;

private:
    enum class Kind { GoodGate, BadGate, LowWall, HighBar, LoseGate };
    struct Mark {
        float z;
        Kind kind;
    };
    void ReadLevel(Quoriel::Entities::Node& root);
    void Press(std::vector<engine::InputEvent>& out);
    void Release(std::vector<engine::InputEvent>& out);

    Policy policy;
    engine::InputSource* inner;
    engine::Weak<Quoriel::Entities::Node> level;
    std::vector<Mark> marks;                     // along the track, nearest first
    std::vector<Entities::Interactable*> found;  // what ReadLevel finds, kept for its capacity
    bool holding = false;
    long stateFrames = 0;  // frames spent in the current flow state
    int lastState = -1;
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
    ~Recorder();
    Recorder(const Recorder&) = delete;
    Recorder& operator=(const Recorder&) = delete;

    const std::vector<LevelRecord>& Records() const { return records; }
    void (*onRecord)(const LevelRecord& record) = nullptr;

private:
    void OnLevelStarted(int level);
    void OnLevelFinished(int level);

    std::vector<LevelRecord> records;
    long startFrame = 0;
};

}  // namespace Quoriel::Application::Autopilot
