#pragma once

#include <array>
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "appframe/connection.h"
#include "engine/core/routine.h"
#include "entities/base.h"

namespace Quoriel::Directors {

// Progress of the boot: `progress` in [0, 1) and the simple class name of the component about to
// be initialised.
using InitStepDelegate = std::function<void(float progress, const std::string& name)>;
// The message of the error that stopped the boot routine.
using BootFailedDelegate = std::function<void(const std::string& message)>;

// One entry of the initialisation list: a component the boot initialises, by its simple class
// name. `initialize` is its one-time initialisation step (an ensure-initialised function, so a
// step that already ran through an earlier use does nothing); `bindStateHandlers` binds its
// static state handlers to the global and then the UI state machine. Either may be null.
struct InitializationEntry {
    const char* name;
    void (*initialize)() = nullptr;
    void (*bindStateHandlers)() = nullptr;
};

// The boot object: initialises every manager in the fixed order of the initialisation list, one
// per two frames so a preloader can show progress, then declares the application loaded and
// started and runs the first reset. Afterwards it turns frames into the bus's per-frame events
// and the platform's focus, pause and quit notifications into lifecycle events.
class Director : public Entities::Base {
    FLOSS_OBJECT(Director, Entities::Base, "Quoriel.Directors.Director")

public:
    static constexpr std::string_view instanceName = "director";

    // Creates the director if there is none and starts the boot routine with `callback`.
    static void Initialize(InitStepDelegate callback);
    static Director* Instance() { return instance.Get(); }

    // The list the boot walks; set once at start-up from the application's table.
    static void SetInitializationList(std::span<const InitializationEntry> list) {
        initializationList = list;
    }
    // Told when a step of the boot routine raises an error, before the error stops the routine
    // (which logs it as any routine's): without it the preloader would wait for ever.
    static void SetBootFailedObserver(BootFailedDelegate observer) {
        bootFailedObserver = std::move(observer);
    }
    virtual std::span<const InitializationEntry> GetInitializationTypes();
    virtual engine::Routine InitializeEnumerator(InitStepDelegate callback);

    // True when the active scene is the first scene of the build or outside the build's list.
    static bool IsDefaultInitialisationNeeded();
    static bool IsApplicationLoaded() { return isApplicationLoaded; }
    static bool IsApplicationStarted() { return isApplicationStarted; }
    static bool IsApplicationStartedAndReset() {
        return isApplicationStarted && isApplicationReset;
    }

    // Forgets the director and its flags; for tests that boot more than once in one process.
    static void ResetForTests();

    void OnObjectCreated() override;
    void OnFirstFrame() override;
    virtual void Subscribe();
    virtual void OnApplicationLoaded();
    virtual void OnApplicationStarted();
    virtual void OnApplicationFinished();
    virtual void OnPostReset();
    virtual void OnApplicationFocus(bool focus);
    virtual void OnApplicationPause(bool state);
    virtual void OnApplicationQuit();
    void OnFrame() override;
    void OnLateFrame() override;
    void OnFocusChanged(bool focused) override { OnApplicationFocus(focused); }
    void OnPauseChanged(bool paused) override { OnApplicationPause(paused); }
    void OnQuit() override { OnApplicationQuit(); }
    void OnDestroyed() override;

private:
    static inline engine::Weak<Director> instance{};
    static inline bool isApplicationLoaded = false;
    static inline bool isApplicationStarted = false;
    static inline bool isApplicationReset = false;
    static inline std::span<const InitializationEntry> initializationList{};
    static inline BootFailedDelegate bootFailedObserver{};
    std::array<Connection, 4> connections_;
};

}  // namespace Quoriel::Directors
