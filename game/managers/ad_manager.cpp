/*
 * Subscribes the ad, music, sound and vibration managers to framework events, each behind a flag
 * so that a repeated Initialize adds no second handler. The ad path runs at pre-reset, where the
 * level number from the installed hook is compared with the rate level to decide on an
 * interstitial. The audio handlers are empty, while switching vibration on triggers a heavy one.
 */
#include "game/managers/ad_manager.h"

#include "frame/events.h"
#include "framework/ads/ads.h"
#include "framework/device/device.h"
#include "game/managers/settings_manager.h"

namespace Quoriel::Application::Managers {

void AdManager::Initialize() {
    if (initialized_) {
        return;
    }
    initialized_ = true;
    Quoriel::Events::PreReset += &OnPreReset;
}

void AdManager::OnPreReset() {
    // With no hook installed the level counts as 0 and is compared like any other number.
    const int level = currentLevel != nullptr ? currentLevel() : 0;
    if (level != SettingsManager::settings()->rateLevel) {
        Interstitial::Show(interstitialLevelFinishedTag);
    }
}

namespace {

// The game plays no audio of its own: both audio managers only listen to the music events.
void ListenToMusicEvents() {
    using Quoriel::Events;
    for (auto* event : {&Events::MusicEnabled, &Events::MusicDisabled, &Events::MusicPaused,
                        &Events::MusicResumed, &Events::MusicStopped}) {
        *event += [] {};
    }
}

}  // namespace

void MusicManager::Initialize() {
    if (initialized_) {
        return;
    }
    initialized_ = true;
    ListenToMusicEvents();
}

void SoundManager::Initialize() {
    if (initialized_) {
        return;
    }
    initialized_ = true;
    ListenToMusicEvents();
}

void VibrationManager::Initialize() {
    if (initialized_) {
        return;
    }
    initialized_ = true;
    Quoriel::Events::VibrationEnabled += [] { Vibration::Vibrate(Vibration::Style::Heavy); };
    Quoriel::Events::VibrationDisabled += [] {};
}

}  // namespace Quoriel::Application::Managers
