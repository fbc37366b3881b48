/*
 * Advances the game by one frame per Tick: the active scene's hooks and the registered systems'
 * hooks take turns through the phases, and the same list of systems serves the focus and quit
 * notifications. Input events are applied before native messages and the frame hooks, so both see
 * this frame's input. A PhaseClock local to Tick writes the shared phase times as it goes. Tick
 * walks the system list directly, so hooks must not add or remove systems.
 */
#include "engine/app/player_loop.h"

#include <algorithm>
#include <chrono>

#include "engine/app/application.h"
#include "engine/app/native_messages.h"
#include "engine/core/routine.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"

namespace engine {

namespace {

// Clocks the phases of one Tick when asked; otherwise each mark is a test of one flag.
class PhaseClock {
public:
    PhaseClock(bool on, PhaseTimes& out) : on_(on), out_(out) {
        if (on_) {
            last_ = Clock::now();
        }
    }
    // Each mark charges the time since the previous one, so marks must follow phase order: marks 2
    // ms and 5 ms after the start record 2 ms and 3 ms.
    void Mark(LoopPhase phase) {
        if (!on_) {
            return;
        }
        const Clock::time_point now = Clock::now();
        out_.seconds[static_cast<size_t>(phase)] =
            std::chrono::duration<float>(now - last_).count();
        last_ = now;
    }

private:
    using Clock = std::chrono::steady_clock;
    bool on_;
    PhaseTimes& out_;
    Clock::time_point last_{};
};

}  // namespace

float PhaseTimes::Total() const {
    float total = 0.0f;
    for (float s : seconds) {
        total += s;
    }
    return total;
}

const char* PhaseTimes::Name(LoopPhase phase) {
    switch (phase) {
        case LoopPhase::FixedSteps:
            return "fixed steps";
        case LoopPhase::Input:
            return "input";
        case LoopPhase::FirstFrames:
            return "first frames";
        case LoopPhase::Frame:
            return "frame";
        case LoopPhase::Tweens:
            return "tweens";
        case LoopPhase::Routines:
            return "routines";
        case LoopPhase::LateFrame:
            return "late frame";
        case LoopPhase::Render:
            return "render";
        case LoopPhase::Destruction:
            return "destruction";
        case LoopPhase::Count:
            break;
    }
    return "?";
}

// The list holds bare pointers, so a system must be removed before it is destroyed; adding it
// twice keeps its first place.
void PlayerLoop::AddSystem(LoopSystem& system) {
    if (std::find(systems_.begin(), systems_.end(), &system) == systems_.end()) {
        systems_.push_back(&system);
    }
}

void PlayerLoop::RemoveSystem(LoopSystem& system) {
    systems_.erase(std::remove(systems_.begin(), systems_.end(), &system), systems_.end());
}

void PlayerLoop::Tick(float unscaledDeltaTime, bool render) {
    Scene& scene = Scene::Active();
    PhaseClock clock(timing_, phases_);
    Time::BeginFrame(unscaledDeltaTime);

    // Runs zero or more times per frame, before polling, so physics steps see the input applied by
    // the previous Tick.
    while (Time::NextFixedStep()) {
        scene.RunPhysicsStep();
        for (LoopSystem* s : systems_) {
            s->PhysicsStep(Time::FixedDeltaTime());
        }
        // A second pass, so every system has stepped before the first one delivers results.
        for (LoopSystem* s : systems_) {
            s->AfterPhysicsStep();
        }
    }
    Time::EndFixedSteps();
    clock.Mark(LoopPhase::FixedSteps);

    Input::BeginFrame();
    std::vector<InputEvent>& events = Input::PendingEvents();
    // Drops the last frame's events; without a source the list stays empty and nothing is applied.
    events.clear();
    if (input_ != nullptr) {
        input_->Poll(static_cast<long>(Time::FrameCount()), events);
    }
    for (const InputEvent& e : events) {
        Input::Apply(e);
    }
    for (LoopSystem* s : systems_) {
        s->AfterInput();
    }
    NativeMessages::Deliver();
    clock.Mark(LoopPhase::Input);

    scene.RunFirstFrames();
    clock.Mark(LoopPhase::FirstFrames);
    scene.RunFrame();
    clock.Mark(LoopPhase::Frame);
    for (LoopSystem* s : systems_) {
        s->AfterFrame(Time::DeltaTime(), Time::UnscaledDeltaTime());
    }
    clock.Mark(LoopPhase::Tweens);
    Routines::ResumeAll();
    clock.Mark(LoopPhase::Routines);
    scene.RunLateFrame();
    for (LoopSystem* s : systems_) {
        s->AfterLateFrame(Time::DeltaTime(), Time::UnscaledDeltaTime());
    }
    clock.Mark(LoopPhase::LateFrame);
    if (render) {
        for (LoopSystem* s : systems_) {
            s->Render();
        }
    }
    // Marked even for an undrawn frame, which would otherwise keep an older render time.
    clock.Mark(LoopPhase::Render);
    scene.FlushDestroyed();
    clock.Mark(LoopPhase::Destruction);
}

void PlayerLoop::NotifyFocus(bool focused) {
    for (LoopSystem* s : systems_) {
        s->FocusChanged(focused);
    }
    Scene::Active().BroadcastFocus(focused);
}
void PlayerLoop::NotifyPause(bool paused) {
    Scene::Active().BroadcastPause(paused);
}
// TellQuitOnce gates both loops of delivery, so a repeated call reaches neither components nor
// systems.
void PlayerLoop::NotifyQuit() {
    if (!Application::TellQuitOnce()) {
        return;
    }
    Scene::Active().BroadcastQuit();
    for (LoopSystem* s : systems_) {
        s->Quitting();
    }
}

}  // namespace engine
