/*
 * Keeps music in step with the application's life and announces at start which channels are
 * enabled. Initialize subscribes the handlers; the music state itself carries the memory between
 * pause and resume, so no extra flag is kept.
 */
#include "framework/managers/audio_manager.h"

#include "appframe/events.h"
#include "framework/audio/sound.h"

namespace Quoriel::Managers {

void AudioManager::Initialize() {
    if (initialized_) {
        return;
    }
    initialized_ = true;
    connections_ += Events::ApplicationStarted.Connect(&OnApplicationStarted);
    connections_ += Events::ApplicationPaused.Connect(&OnApplicationPaused);
    connections_ += Events::ApplicationResumed.Connect(&OnApplicationResumed);
}

void AudioManager::OnApplicationStarted() {
    if (Music::GetState() == FeatureState::Enabled) {
        Events::MusicEnabled.Call();
    }
    if (Sound::GetState() == FeatureState::Enabled) {
        Events::SoundEnabled.Call();
    }
}

void AudioManager::OnApplicationPaused(bool paused) {
    if (paused && Music::GetState() == FeatureState::Enabled) {
        Music::ChangeState(FeatureState::Paused);
    }
}

// Only Paused music comes back: music that was not Enabled at the pause was left alone there and
// stays as it was.
void AudioManager::OnApplicationResumed() {
    if (Music::GetState() == FeatureState::Paused) {
        Music::ChangeState(FeatureState::Enabled);
    }
}

}  // namespace Quoriel::Managers
