#include "engine/app/player_loop.h"

#include <algorithm>

#include "engine/app/application.h"
#include "engine/app/native_messages.h"
#include "engine/core/routine.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"

namespace engine {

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
    Time::BeginFrame(unscaledDeltaTime);

    while (Time::NextFixedStep()) {
        scene.RunPhysicsStep();
        for (LoopSystem* s : systems_) {
            s->PhysicsStep(Time::FixedDeltaTime());
        }
        for (LoopSystem* s : systems_) {
            s->AfterPhysicsStep();
        }
    }
    Time::EndFixedSteps();

    Input::BeginFrame();
    std::vector<InputEvent>& events = Input::PendingEvents();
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

    scene.RunFirstFrames();
    scene.RunFrame();
    for (LoopSystem* s : systems_) {
        s->AfterFrame(Time::DeltaTime(), Time::UnscaledDeltaTime());
    }
    Routines::ResumeAll();
    scene.RunLateFrame();
    for (LoopSystem* s : systems_) {
        s->AfterLateFrame(Time::DeltaTime(), Time::UnscaledDeltaTime());
    }
    if (render) {
        for (LoopSystem* s : systems_) {
            s->Render();
        }
    }
    scene.FlushDestroyed();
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
