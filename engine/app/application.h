#pragma once

#include <string>
#include <utility>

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

    // Where the game keeps its files, as the platform keeps them, unless set explicitly (the
    // --data-dir option, tests): on Android the app's storage (SDL's preference path), in the
    // browser the folder kept in IndexedDB, on the desktop $XDG_DATA_HOME/<package> (or
    // ~/.local/share/<package>). Created on first use. With neither
    // variable set, a folder of this user's own in the temporary directory ("<package>-<uid>",
    // mode 0700); one there that is not private and ours is refused for a fresh private one.
    static const std::string& PersistentDataPath();
    static void SetPersistentDataPath(std::string path);

    static int TargetFrameRate() { return targetFrameRate_; }
    static void SetTargetFrameRate(int fps) { targetFrameRate_ = fps; }

    // Held while the frames do little more than step through a start-up list: a window then
    // neither waits for the display's pace between them nor shows every one. Scopes may nest.
    class LoadingScope {
    public:
        LoadingScope() { ++loadingScopes_; }
        ~LoadingScope() { --loadingScopes_; }
        LoadingScope(const LoadingScope&) = delete;
        LoadingScope& operator=(const LoadingScope&) = delete;
    };
    static bool IsLoading() { return loadingScopes_ > 0; }

    // Whether a network other than loopback is up. Tests and the headless demo may pin it.
    static NetworkReachability InternetReachability();
    static void OverrideReachability(const NetworkReachability* value);

    // Whether the game runs inside an authoring tool that edits its scene, where components may
    // keep what they derive from their settings up to date every frame. The game never does.
    static bool IsEditor() { return editor_; }
    static void SetEditor(bool editor) { editor_ = editor; }

    static void Quit() { quitRequested_ = true; }
    static bool IsQuitRequested() { return quitRequested_; }
    // Runs the application again (tests): a later quit is requested and told anew.
    static void ResetQuit() {
        quitRequested_ = false;
        quitTold_ = false;
    }
    // True the first time only: the window that is closed and the run that ends both tell the
    // quit, and the game hears it once.
    static bool TellQuitOnce() { return !std::exchange(quitTold_, true); }

private:
    static inline int targetFrameRate_ = -1;
    static inline int loadingScopes_ = 0;
    static inline bool quitRequested_ = false;
    static inline bool quitTold_ = false;
    static inline bool editor_ = false;
};

}  // namespace engine
