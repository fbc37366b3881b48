#pragma once

#include <vector>

#include "engine/app/player_loop.h"

namespace engine {

class AnimationController;

// Advances every enabled animation controller once per frame, after the frame hooks (so the
// parameters game code set this frame count) and before the late frame hooks (so cameras
// following animated objects see this frame's pose).
class AnimationSystem final : public LoopSystem {
public:
    // Lives for the whole process, so components may unregister at any time.
    static AnimationSystem& Instance();

    void AfterFrame(float deltaTime, float unscaledDeltaTime) override;

    void Register(AnimationController& controller);
    void Unregister(AnimationController& controller);
    size_t ControllerCount() const { return controllers_.size(); }

private:
    AnimationSystem() { controllers_.reserve(64); }

    std::vector<AnimationController*> controllers_;
};

// Registers the animation controller type, so templates can name it.
void RegisterAnimationTypes();

}  // namespace engine
