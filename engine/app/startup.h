#pragma once

#include <string>
#include <vector>

namespace engine {

// The three moments before the first frame at which the application's code is called.
enum class StartupPhase {
    SubsystemRegistration,  // before anything else
    AfterCodeLoad,          // code is loaded, no scene yet
    AfterSceneLoad,         // the first scene has loaded
};

// Start-up hooks run in the order they were added within each phase. The application adds them
// from one explicit table (see app/), never from static initialisers.
class Startup {
public:
    using Hook = void (*)();
    static void Add(StartupPhase phase, std::string name, Hook hook);
    // Runs the phase's hooks; an error in a hook is reported and stops the start-up (returns
    // false) because everything after it assumes what the hook set up.
    static bool Run(StartupPhase phase);
    static void Clear();
};

}  // namespace engine
