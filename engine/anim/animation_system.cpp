/*
 * Holds plain pointers to the registered controllers and advances each of them from the AfterFrame
 * hook, by the scaled or the unscaled frame time as the controller asks.
 */
#include "engine/anim/animation_system.h"

#include <algorithm>

#include "engine/anim/animation_controller.h"
#include "engine/core/type.h"

namespace engine {

AnimationSystem& AnimationSystem::Instance() {
    static AnimationSystem* system = new AnimationSystem();
    return *system;
}

void AnimationSystem::AfterFrame(float deltaTime, float unscaledDeltaTime) {
    // Goes by index and reads the size anew on each pass, so a controller registered during
    // Advance may grow the vector without breaking the loop.
    for (size_t i = 0; i < controllers_.size(); ++i) {
        AnimationController& c = *controllers_[i];
        c.Advance(c.UnscaledTime() ? unscaledDeltaTime : deltaTime);
    }
}

void AnimationSystem::Register(AnimationController& controller) {
    if (std::find(controllers_.begin(), controllers_.end(), &controller) == controllers_.end()) {
        controllers_.push_back(&controller);
    }
}

void AnimationSystem::Unregister(AnimationController& controller) {
    controllers_.erase(std::remove(controllers_.begin(), controllers_.end(), &controller),
                       controllers_.end());
}

void RegisterAnimationTypes() {
    TypeRegistry::Register<AnimationController>();
}

}  // namespace engine
