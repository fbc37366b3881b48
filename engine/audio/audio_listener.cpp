/*
 * Keeps a listener registered with the shared AudioSystem while it is enabled; destruction
 * unregisters it as well.
 */
#include "engine/audio/audio_listener.h"

#include "engine/audio/audio_system.h"

namespace engine {

AudioListener::~AudioListener() {
    AudioSystem::Instance().Unregister(*this);
}

void AudioListener::OnEnabled() {
    AudioSystem::Instance().Register(*this);
}

void AudioListener::OnDisabled() {
    AudioSystem::Instance().Unregister(*this);
}

}  // namespace engine
