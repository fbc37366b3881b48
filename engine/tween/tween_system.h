#pragma once

#include "engine/app/player_loop.h"
#include "engine/tween/tweens.h"

namespace engine {

// Runs the tweening library in the player loop: fixed tweens in each physics step, normal ones
// after the frame hooks, late ones after the late frame.
class TweenSystem final : public LoopSystem {
public:
    void PhysicsStep(float fixedDeltaTime) override {
        Tweens::Update(UpdateType::Fixed, fixedDeltaTime, fixedDeltaTime);
    }
    void AfterFrame(float deltaTime, float unscaledDeltaTime) override {
        Tweens::Update(UpdateType::Normal, deltaTime, unscaledDeltaTime);
    }
    void AfterLateFrame(float deltaTime, float unscaledDeltaTime) override {
        Tweens::Update(UpdateType::Late, deltaTime, unscaledDeltaTime);
    }

    // The one instance the application adds to the loop.
    static TweenSystem& Instance() {
        static TweenSystem system;
        return system;
    }
};

}  // namespace engine
