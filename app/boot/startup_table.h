#pragma once

namespace Quoriel::Application::Boot {

struct StartupOptions {
    bool windowed = false;    // a visible window: desktop services may open dialogs
    bool standInAds = false;  // the stand-in SDK shows interstitial and rewarded ads
};

// Adds every start-up hook of the game, in order, for each of the three phases.
void RegisterStartupHooks(const StartupOptions& options = {});

}  // namespace Quoriel::Application::Boot
