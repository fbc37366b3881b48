#include "engine/core/time.h"

#include <algorithm>
#include <chrono>

namespace engine {

namespace {
const auto kStart = std::chrono::steady_clock::now();
}

float Time::DeltaTime() {
    return state_.inFixedStep ? state_.fixedDeltaTime : state_.deltaTime;
}

double Time::RealtimeSinceStartup() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - kStart).count();
}

void Time::BeginFrame(float unscaledDeltaTime) {
    State& s = state_;
    s.unscaledDeltaTime = std::clamp(unscaledDeltaTime, 0.0f, kMaximumDeltaTime);
    s.deltaTime = s.unscaledDeltaTime * s.timeScale;
    s.unscaledTime += s.unscaledDeltaTime;
    s.time += s.deltaTime;
    s.accumulator += s.deltaTime;
    ++s.frameCount;
}

bool Time::NextFixedStep() {
    State& s = state_;
    // A small tolerance keeps 1/60 s frames from drifting into a skipped or doubled step.
    constexpr double kEpsilon = 1e-6;
    if (s.accumulator + kEpsilon < s.fixedDeltaTime) {
        s.inFixedStep = false;
        return false;
    }
    s.accumulator = std::max(0.0, s.accumulator - s.fixedDeltaTime);
    s.fixedTime += s.fixedDeltaTime;
    s.inFixedStep = true;
    return true;
}

void Time::Reset() {
    state_ = State{};
}

}  // namespace engine
