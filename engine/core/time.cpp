#include "engine/core/time.h"

#include <algorithm>
#include <chrono>
#include <cmath>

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
    s.stepsThisFrame = 0;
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
    if (s.stepsThisFrame >= s.maximumFixedSteps) {
        // Out of catch-up steps: what is left of the frame's time is dropped, but for the part
        // short of one step, which the next frame carries on.
        const double step = s.fixedDeltaTime;
        s.accumulator = std::fmod(s.accumulator, step);
        if (s.accumulator + kEpsilon >= step) {
            s.accumulator = 0.0;  // a whole step by rounding: dropped too
        }
        s.inFixedStep = false;
        return false;
    }
    ++s.stepsThisFrame;
    s.accumulator = std::max(0.0, s.accumulator - s.fixedDeltaTime);
    s.fixedTime += s.fixedDeltaTime;
    s.inFixedStep = true;
    return true;
}

void Time::Reset() {
    state_ = State{};
}

}  // namespace engine
