#pragma once

#include "appframe/connection.h"

#include <string_view>

namespace Quoriel::Application::Managers {

// The game's one ad rule: an interstitial between levels, except after the rate level.
class AdManager {
public:
    static constexpr std::string_view interstitialTag = "ad_interstitial_";
    static constexpr std::string_view incentivizedTag = "ad_rewarded_";
    static constexpr std::string_view interstitialLevelFinishedTag =
        "ad_interstitial_level_finished";

    // The number of the level in play; the levels manager installs it when it starts. It
    // subscribes to the reset after this manager, so at pre-reset this is still the level that
    // has just ended (0 before any level).
    static inline int (*currentLevel)() = nullptr;

    static void Initialize();  // runs once
    static void OnPreReset();
    // Unsubscribed and ready to initialise again: a test's boot leaves it reading the settings.
    static void ResetForTests() {
        connections_.Clear();
        initialized_ = false;
    }

private:
    static inline bool initialized_ = false;
    static inline StaticConnections connections_;
};

}  // namespace Quoriel::Application::Managers
