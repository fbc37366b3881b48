/*
 * Shows an interstitial before each scene reset, except on the level set as rateLevel.
 */
#include "game/managers/ad_manager.h"

#include "appframe/events.h"
#include "framework/ads/ads.h"
#include "game/managers/game_settings_manager.h"

namespace Quoriel::Application::Managers {

void AdManager::Initialize() {
    if (initialized_) {
        return;
    }
    initialized_ = true;
    connections_ += Quoriel::Events::PreReset.Connect(&OnPreReset);
}

void AdManager::OnPreReset() {
    // Without a level source the level counts as 0. With rateLevel at 5, level 4 shows the ad and
    // level 5 skips it.
    const int level = currentLevel != nullptr ? currentLevel() : 0;
    if (level != SettingsManager::settings()->rateLevel) {
        Interstitial::Show(interstitialLevelFinishedTag);
    }
}

}  // namespace Quoriel::Application::Managers
