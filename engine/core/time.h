#pragma once

#include <cstdint>

namespace engine {

namespace detail {
struct TimeState {
    float unscaledDeltaTime = 0;
    float deltaTime = 0;
    float fixedDeltaTime = 1.0f / 60.0f;
    float timeScale = 1;
    double time = 0;
    double unscaledTime = 0;
    double fixedTime = 0;
    double accumulator = 0;
    int64_t frameCount = 0;
    int stepsThisFrame = 0;
    int maximumFixedSteps = 8;  // Time::kDefaultMaximumFixedSteps
    bool inFixedStep = false;
};
}  // namespace detail

// Frame clock. The player loop advances it; game code reads it. During a physics step
// DeltaTime() is the fixed step, as game code in the step expects.
class Time {
public:
    static constexpr float kDefaultFixedDeltaTime = 1.0f / 60.0f;
    // A long stall (a debugger, a slow load) is not caught up beyond this many seconds.
    static constexpr float kMaximumDeltaTime = 1.0f / 3.0f;
    // Fixed steps one frame may run to catch up. A frame slower than this many steps drops the
    // rest of its time (the game runs slow for a moment): catching it all up would make the next
    // frame slower still, and so on.
    static constexpr int kDefaultMaximumFixedSteps = 8;

    static float DeltaTime();
    static float UnscaledDeltaTime() { return state_.unscaledDeltaTime; }
    static float FixedDeltaTime() { return state_.fixedDeltaTime; }
    static float FixedUnscaledDeltaTime() { return state_.fixedDeltaTime; }
    static float TimeSinceStart() { return static_cast<float>(state_.time); }
    static float UnscaledTime() { return static_cast<float>(state_.unscaledTime); }
    static float FixedTime() { return static_cast<float>(state_.fixedTime); }
    static float TimeScale() { return state_.timeScale; }
    static void SetTimeScale(float scale) { state_.timeScale = scale < 0 ? 0 : scale; }
    static int64_t FrameCount() { return state_.frameCount; }
    static int MaximumFixedSteps() { return state_.maximumFixedSteps; }
    static void SetMaximumFixedSteps(int steps) {
        state_.maximumFixedSteps = steps < 1 ? 1 : steps;
    }
    static bool InPhysicsStep() { return state_.inFixedStep; }
    // Seconds on a monotonic clock since the process started; not tied to frames.
    static double RealtimeSinceStartup();

    // Driven by the player loop.
    static void BeginFrame(float unscaledDeltaTime);
    // Takes the next fixed step out of the accumulator; false when none is due this frame.
    static bool NextFixedStep();
    static void EndFixedSteps() { state_.inFixedStep = false; }
    static void Reset();

private:
    using State = detail::TimeState;
    static inline State state_{};
};

}  // namespace engine
