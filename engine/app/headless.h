#pragma once

#include <functional>

#include "engine/input/input.h"

namespace engine {

// Drives the player loop without a window: a fixed frame time and a scripted (or any) input
// source, so a run can be played, replayed and asserted in a test.
class HeadlessRunner {
public:
    explicit HeadlessRunner(float frameTime = 1.0f / 60.0f) : frameTime_(frameTime) {}
    void SetInput(InputSource* input) { input_ = input; }
    // Called after every frame with its number (from 1); returning false stops the run.
    void SetAfterFrame(std::function<bool(long)> afterFrame) {
        afterFrame_ = std::move(afterFrame);
    }

    // Runs `frames` frames (negative: no limit), or until the application asks to quit. Returns
    // frames run.
    long Run(long frames);

private:
    float frameTime_;
    InputSource* input_ = nullptr;
    std::function<bool(long)> afterFrame_;
};

}  // namespace engine
