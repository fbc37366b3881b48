#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/tween/tweens.h"

namespace engine::testing {

// Each test starts from an empty library with linear eases, so values at chosen times are exact.
class TweensTest : public ::testing::Test {
protected:
    void SetUp() override {
        Tweens::Clear();
        TweensSettings settings;
        settings.defaultEase = Ease::Linear;
        Tweens::Init(settings);
    }
    void TearDown() override { Tweens::Clear(); }

    // Advances the normal update by `frames` frames of `dt` seconds, scaled and unscaled alike.
    static void Step(float dt, int frames = 1) {
        for (int i = 0; i < frames; ++i) {
            Tweens::Update(dt, dt);
        }
    }

    // A float tween from 0 to 10 over one second.
    Tween Ten(float seconds = 1.0f) {
        return Tweens::Value([this](float v) { value = v; }, 0.0f, 10.0f, seconds);
    }

    // Records events in order, as "name" strings.
    auto Log(std::string name) {
        return [this, name = std::move(name)] { log.push_back(name); };
    }

    float value = -1.0f;
    std::vector<std::string> log;
};

}  // namespace engine::testing
