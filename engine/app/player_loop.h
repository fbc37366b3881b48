#pragma once

#include <array>
#include <cstddef>
#include <vector>

#include "engine/input/input.h"

namespace engine {

// An engine module that takes part in the frame (physics, tweens, pointer routing, rendering).
// Each hook runs at its place in PlayerLoop::Tick, in the order the systems were added.
class LoopSystem {
public:
    virtual ~LoopSystem() = default;
    virtual void PhysicsStep(float /*fixedDeltaTime*/) {}
    virtual void AfterPhysicsStep() {}  // deliver what the step found (contacts)
    virtual void AfterInput() {}        // route this frame's input (pointer events)
    virtual void AfterFrame(float /*deltaTime*/, float /*unscaledDeltaTime*/) {}  // tweens
    virtual void AfterLateFrame(float /*deltaTime*/, float /*unscaledDeltaTime*/) {}
    virtual void Render() {}
    // The application gained or lost the focus; systems hear it before the components do.
    virtual void FocusChanged(bool /*focused*/) {}
    // The application is quitting, after the components heard it; end work still in progress.
    virtual void Quitting() {}
};

// The parts of a Tick, in their order; `Tweens` holds the systems' frame step (tweens, animation),
// `LateFrame` the late frame hooks and the late systems.
enum class LoopPhase {
    FixedSteps,
    Input,
    FirstFrames,
    Frame,
    Tweens,
    Routines,
    LateFrame,
    Render,
    Destruction,
    Count
};

// Seconds each phase of the last timed Tick took.
struct PhaseTimes {
    static constexpr size_t kCount = static_cast<size_t>(LoopPhase::Count);
    std::array<float, kCount> seconds{};

    float operator[](LoopPhase phase) const { return seconds[static_cast<size_t>(phase)]; }
    float Total() const;
    static const char* Name(LoopPhase phase);
};

// One Tick per frame, in this order:
//   time -> fixed steps (OnPhysicsStep, the physics step, contact hooks) -> input and native
//   messages -> OnFirstFrame of new components -> OnFrame -> tweens -> routines -> OnLateFrame
//   -> late tweens -> render -> deferred destruction.
class PlayerLoop {
public:
    static void AddSystem(LoopSystem& system);
    static void RemoveSystem(LoopSystem& system);
    static void SetInputSource(InputSource* source) { input_ = source; }

    // `render` false leaves the render step out: a frame nobody will see (the window shows
    // only some of the frames of a start-up).
    static void Tick(float unscaledDeltaTime, bool render = true);

    // Whether Tick clocks its phases (off unless a tool that shows them asks: untimed, a Tick
    // reads no clock), and what the last timed Tick measured.
    static void SetPhaseTiming(bool on) { timing_ = on; }
    static bool PhaseTiming() { return timing_; }
    static const PhaseTimes& LastPhaseTimes() { return phases_; }

    // Platform notifications, delivered to every running component at once.
    static void NotifyFocus(bool focused);
    static void NotifyPause(bool paused);
    // The quit is delivered once until Application::ResetQuit.
    static void NotifyQuit();

private:
    static inline std::vector<LoopSystem*> systems_{};
    static inline InputSource* input_ = nullptr;
    static inline bool timing_ = false;
    static inline PhaseTimes phases_{};
};

}  // namespace engine
