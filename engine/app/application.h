#pragma once

#include <string>

namespace engine {

enum class NetworkReachability {
    NotReachable,
    ReachableViaCarrierDataNetwork,
    ReachableViaLocalAreaNetwork
};

// What the running application knows about itself.
class Application {
public:
    static const std::string& PackageName();
    static const std::string& ProductName();
    static const std::string& Version();

    // Where the game keeps its files: $XDG_DATA_HOME/<package> (or ~/.local/share/<package>)
    // unless set explicitly (the --data-dir option, tests). Created on first use.
    static const std::string& PersistentDataPath();
    static void SetPersistentDataPath(std::string path);

    static int TargetFrameRate() { return targetFrameRate_; }
    static void SetTargetFrameRate(int fps) { targetFrameRate_ = fps; }

    // Whether a network other than loopback is up. Tests and the headless demo may pin it.
    static NetworkReachability InternetReachability();
    static void OverrideReachability(const NetworkReachability* value);

    // Whether the game runs inside an authoring tool that edits its scene, where components may
    // keep what they derive from their settings up to date every frame. The game never does.
    static bool IsEditor() { return editor_; }
    static void SetEditor(bool editor) { editor_ = editor; }

    static void Quit() { quitRequested_ = true; }
    static bool IsQuitRequested() { return quitRequested_; }
    static void ResetQuit() { quitRequested_ = false; }

private:
    static inline int targetFrameRate_ = -1;
    static inline bool quitRequested_ = false;
    static inline bool editor_ = false;
};

}  // namespace engine
