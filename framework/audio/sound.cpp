#include "framework/audio/sound.h"

#include "engine/core/random.h"
#include "frame/events.h"
#include "framework/audio/audio_nodes.h"
#include "framework/audio/reference.h"
#include "framework/managers/pools_manager.h"
#include "framework/managers/settings_manager.h"
#include "framework/managers/storage_manager.h"

namespace Quoriel {

using Audio::Entities::Node;
using Managers::PoolsManager;
using Managers::StorageManager;

namespace {

FeatureState StoredState(std::string_view key, bool enabledByDefault) {
    const int fallback =
        static_cast<int>(enabledByDefault ? FeatureState::Enabled : FeatureState::Disabled);
    const int stored = StorageManager::GetInt(key, fallback);
    // Only the two stored values mean something; anything else written by hand reads as the
    // default rather than as an unknown state.
    if (stored != static_cast<int>(FeatureState::Enabled) &&
        stored != static_cast<int>(FeatureState::Disabled)) {
        return static_cast<FeatureState>(fallback);
    }
    return static_cast<FeatureState>(stored);
}

bool ChanceLost(const Audio::Reference& reference) {
    return engine::Random::Value() > reference.chance;
}

const Audio::Reference& Pick(std::span<const Audio::Reference* const> references) {
    if (references.empty()) {
        throw IndexOutOfRangeException();
    }
    return *references[static_cast<size_t>(
        engine::Random::Range(0, static_cast<int>(references.size())))];
}

}  // namespace

// Sound -----------------------------------------------------------------------------------------

void Sound::Initialize() {
    if (initialized_) {
        return;
    }
    initialized_ = true;
    Events::ApplicationLoaded += [] { LoadState(); };
}

void Sound::LoadState() {
    state =
        StoredState(storageKey, Managers::SettingsManager::settings.audio.sound.isEnableByDefault);
}

Node* Sound::Play(const Reference& reference, float pitch, float volume, bool loop) {
    if (state != FeatureState::Enabled || reference.clip == nullptr || ChanceLost(reference)) {
        return nullptr;
    }
    Node& node =
        reference.spatial
            ? static_cast<Node&>(PoolsManager::CreateElement<Audio::Entities::SoundSpatial>())
            : static_cast<Node&>(PoolsManager::CreateElement<Audio::Entities::Sound>());
    return node.Play(reference, pitch, volume, loop);
}

Node* Sound::Play(const Reference& reference, float pitch) {
    return Play(reference, pitch, reference.GetTargetVolume(), false);
}

Node* Sound::Play(const Reference& reference, bool loop) {
    return Play(reference, reference.GetTargetPitch(), reference.GetTargetVolume(), loop);
}

Node* Sound::Play(std::span<const Reference* const> references, float pitch, float volume,
                  bool loop) {
    return Play(Pick(references), pitch, volume, loop);
}

Node* Sound::Play(std::span<const Reference* const> references, float pitch) {
    return Play(Pick(references), pitch);
}

Node* Sound::Play(std::span<const Reference* const> references, bool loop) {
    return Play(Pick(references), loop);
}

void Sound::Stop() {
    for (Audio::Entities::Sound* node :
         PoolsManager::GetPoolsActiveElements<Audio::Entities::Sound>()) {
        node->Stop();
    }
}

void Sound::Enable() {
    state = FeatureState::Enabled;
    SaveState();
    Events::SoundEnabled.Call();
}

void Sound::Disable() {
    state = FeatureState::Disabled;
    SaveState();
    Events::SoundDisabled.Call();
}

FeatureState Sound::ChangeState(FeatureState value) {
    if (value == state) {
        return state;
    }
    if (value == FeatureState::Disabled) {
        Disable();
        Stop();
    } else if (value == FeatureState::Enabled) {
        Enable();
    }
    return state;
}

FeatureState Sound::ToggleState() {
    return ChangeState(state == FeatureState::Disabled ? FeatureState::Enabled
                                                       : FeatureState::Disabled);
}

void Sound::SaveState() {
    StorageManager::SetInt(storageKey, static_cast<int>(state));
    StorageManager::Save();
}

void Sound::ResetForTests() {
    state = FeatureState::Enabled;
}

// Music -----------------------------------------------------------------------------------------

void Music::Initialize() {
    if (initialized_) {
        return;
    }
    initialized_ = true;
    if (isAvailable.Empty()) {
        isAvailable.Add([] { return true; });
    }
    Events::ApplicationLoaded += [] { LoadState(); };
}

void Music::LoadState() {
    state =
        StoredState(storageKey, Managers::SettingsManager::settings.audio.music.isEnableByDefault);
    if (!IsAvailable()) {
        state = FeatureState::Disabled;  // not stored: the device may play music next time
    }
}

Node* Music::Play(const Reference& reference, float pitch, float volume, bool loop) {
    if (state != FeatureState::Enabled || ChanceLost(reference)) {
        return nullptr;
    }
    return PoolsManager::CreateElement<Audio::Entities::Music>().Play(reference, pitch, volume,
                                                                      loop);
}

Node* Music::Play(const Reference& reference, float pitch) {
    return Play(reference, pitch, reference.GetTargetVolume(), false);
}

Node* Music::Play(const Reference& reference, bool loop) {
    return Play(reference, reference.GetTargetPitch(), reference.GetTargetVolume(), loop);
}

void Music::Enable() {
    state = FeatureState::Enabled;
    SaveState();
    Events::MusicEnabled.Call();
}

void Music::Disable() {
    state = FeatureState::Disabled;
    SaveState();
    Events::MusicDisabled.Call();
}

void Music::Pause() {
    state = FeatureState::Paused;
    PauseSounds();
    Events::MusicPaused.Call();
}

void Music::Resume() {
    state = FeatureState::Enabled;
    SaveState();
    ResumeSounds();
    Events::MusicResumed.Call();
}

void Music::Stop() {
    StopSounds();
    Events::MusicStopped.Call();
}

void Music::PauseSounds() {
    for (Audio::Entities::Music* node :
         PoolsManager::GetPoolsActiveElements<Audio::Entities::Music>()) {
        node->Pause();
    }
}

void Music::ResumeSounds() {
    for (Audio::Entities::Music* node :
         PoolsManager::GetPoolsActiveElements<Audio::Entities::Music>()) {
        node->Resume();
    }
}

void Music::StopSounds() {
    for (Audio::Entities::Music* node :
         PoolsManager::GetPoolsActiveElements<Audio::Entities::Music>()) {
        node->Stop();
    }
}

FeatureState Music::ChangeState(FeatureState value) {
    if (value == state) {
        return state;
    }
    switch (value) {
        case FeatureState::Paused:
            Pause();
            break;
        case FeatureState::Disabled:
            Disable();
            Stop();
            break;
        case FeatureState::Enabled:
            if (state == FeatureState::Disabled) {
                Enable();
            } else {
                Resume();
            }
            break;
    }
    return state;
}

FeatureState Music::ToggleState() {
    switch (state) {
        case FeatureState::Paused:
            Resume();
            break;
        case FeatureState::Disabled:
            Enable();
            break;
        case FeatureState::Enabled:
            Disable();
            Stop();
            break;
    }
    return state;
}

bool Music::IsAvailable() {
    return isAvailable.Call().value_or(false);
}

void Music::SaveState() {
    StorageManager::SetInt(storageKey, static_cast<int>(state));
    StorageManager::Save();
}

void Music::ResetForTests() {
    state = FeatureState::Enabled;
    isAvailable.Replace([] { return true; });
}

}  // namespace Quoriel
