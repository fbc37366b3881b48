/*
 * Configures the tweening library and ties it to the application's pause and resume events. Init
 * comes before the subscriptions, so neither handler reaches the library unconfigured.
 */
#include "framework/managers/tweens_manager.h"

#include "appframe/events.h"
#include "engine/tween/tweens.h"

namespace Quoriel::Managers {

void TweensManager::Initialize() {
    if (initialized_) {
        return;
    }
    initialized_ = true;
    engine::TweensSettings settings;
    settings.recycle = false;
    settings.safeMode = false;
    settings.logBehaviour = engine::LogBehaviour::ErrorsOnly;
    settings.tweenCapacity = 500;
    settings.sequenceCapacity = 100;
    settings.defaultEase = engine::Ease::Linear;
    settings.defaultUpdateType = engine::UpdateType::Normal;
    engine::Tweens::Init(settings);
    engine::Tweens::SetSafeMode(false);
    connections_ += Events::ApplicationPaused.Connect(&TweensManager::OnApplicationPaused);
    connections_ += Events::ApplicationResumed.Connect(&TweensManager::OnApplicationResumed);
}

// The flag is not read: each ApplicationPaused event pauses the animations.
void TweensManager::OnApplicationPaused(bool) {
    engine::Tweens::PauseAll();
}

// No record is kept of what was paused, so PlayAll is asked of the library as a whole.
void TweensManager::OnApplicationResumed() {
    engine::Tweens::PlayAll();
}

}  // namespace Quoriel::Managers
