/*
 * Runs the boot as a routine spread over frames, then turns engine frames and platform
 * notifications into events. Initialize finds or creates the director and starts
 * InitializeEnumerator, whose closing events come back through the handlers connected in Subscribe
 * and set the static flags. OnFrame and OnLateFrame pass nothing on until both the started and the
 * reset flag are set.
 */
#include "appframe/director.h"

#include "appframe/events.h"
#include "appframe/exception.h"
#include "engine/app/application.h"
#include "engine/core/scene.h"

namespace Quoriel::Directors {

void Director::Initialize(InitStepDelegate callback) {
    Director* director = instance.Get();
    if (director == nullptr) {
        engine::SceneObject& object =
            engine::Scene::Active().CreateObject(std::string(instanceName));
        director = &object.AddComponent<Director>();
        instance = director;
    }
    director->StartRoutine(director->InitializeEnumerator(std::move(callback)));
}

std::span<const InitializationEntry> Director::GetInitializationTypes() {
    return initializationList;
}

namespace {

// Runs one step of the boot; an error it raises is told to the observer and goes on stopping the
// routine.
template <class F>
void BootStep(const BootFailedDelegate& observer, F&& step) {
    try {
        step();
    } catch (const std::exception& e) {
        if (observer) {
            observer(e.what());
        }
        throw;
    } catch (...) {
        if (observer) {
            observer("an unknown error");
        }
        throw;
    }
}

}  // namespace

engine::Routine Director::InitializeEnumerator(InitStepDelegate callback) {
    const std::span<const InitializationEntry> types = GetInitializationTypes();
    // The check runs as a boot step so that an empty list reaches the observer too; past it, the
    // division by count below cannot be by zero.
    BootStep(bootFailedObserver, [&] {
        if (types.empty()) {
            throw Exception(
                "Unfortunately, it was not possible to determine a sufficient number of classes "
                "for initialization.");
        }
    });
    // The steps' frames hold little work: the window runs them without waiting for the display.
    // The scope ends with the routine, however it ends.
    const engine::Application::LoadingScope loading;
    const float count = static_cast<float>(types.size());
    float counter = 0;
    for (const InitializationEntry& entry : types) {
        if (callback) {
            // Reported before the count goes up, so four entries give 0, 0.25, 0.5 and 0.75, and 1
            // is not reported.
            BootStep(bootFailedObserver, [&] { callback(counter / count, entry.name); });
        }
        counter += 1;
        // Gives the preloader a frame to show the name before the entry's work blocks. The waits
        // stay outside BootStep, whose step is a plain call that cannot suspend the routine.
        co_await engine::NextFrame{};
        BootStep(bootFailedObserver, [&] {
            if (entry.initialize != nullptr) {
                entry.initialize();
            }
            if (entry.bindStateHandlers != nullptr) {
                entry.bindStateHandlers();
            }
        });
        co_await engine::NextFrame{};
    }
    BootStep(bootFailedObserver, [] {
        Events::ApplicationLoaded.Call();
        Events::ApplicationStarted.Call();
        Events::RequestReset();
    });
}

bool Director::IsDefaultInitialisationNeeded() {
    return engine::Scene::Active().BuildIndex() <= 0;
}

// The initialisation list and the boot observer stay set, so the next boot uses them again.
void Director::ResetForTests() {
    instance.Reset();
    isApplicationLoaded = false;
    isApplicationStarted = false;
    isApplicationReset = false;
}

void Director::OnObjectCreated() {
    Subscribe();
    HideInHierarchy();
}

void Director::OnFirstFrame() {
    Events::DirectorStarted.Call();
}

void Director::Subscribe() {
    // The methods are virtual, so a subclass's override is what runs. These must be connected
    // before the boot's closing events, or the flags would stay false.
    connections_ = {Events::ApplicationLoaded.Connect({this, &Director::OnApplicationLoaded}),
                    Events::ApplicationStarted.Connect({this, &Director::OnApplicationStarted}),
                    Events::ApplicationFinished.Connect({this, &Director::OnApplicationFinished}),
                    Events::PostReset.Connect({this, &Director::OnPostReset})};
}

void Director::OnDestroyed() {
    // The director lives as long as the application; tests that tear it down must not leave
    // handlers pointing at freed memory.
    for (Connection& c : connections_) {
        c.Disconnect();
    }
}

void Director::OnApplicationLoaded() {
    isApplicationLoaded = true;
}
void Director::OnApplicationStarted() {
    isApplicationStarted = true;
}

// The reset flag stays as it is; clearing the started flag is enough to stop the per-frame events.
void Director::OnApplicationFinished() {
    isApplicationLoaded = false;
    isApplicationStarted = false;
}

void Director::OnPostReset() {
    isApplicationReset = true;
}

void Director::OnApplicationFocus(bool focus) {
    if (focus) {
        Events::ApplicationResumed.Call();
    } else {
        Events::ApplicationPaused.Call(false);
    }
}

// The flag's sense is opposite to that of focus: true pauses here. Both notifications raise the
// same two events, so handlers can get one of them twice in a row.
void Director::OnApplicationPause(bool state) {
    if (state) {
        Events::ApplicationPaused.Call(false);
    } else {
        Events::ApplicationResumed.Call();
    }
}

void Director::OnApplicationQuit() {
    Events::ApplicationFinished.Call();
}

void Director::OnFrame() {
    if (IsApplicationStartedAndReset()) {
        Events::Update.Call();
    }
}

void Director::OnLateFrame() {
    // Checked afresh, so an application that finished during Update gets no LateUpdate.
    if (IsApplicationStartedAndReset()) {
        Events::LateUpdate.Call();
    }
}

}  // namespace Quoriel::Directors
