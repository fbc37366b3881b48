/*
 * Decides whether a sound or music request plays and hands the accepted ones to nodes taken from a
 * pool. The shorter Play overloads fill in pitch, volume or loop and end in the four-argument one,
 * which tests the switch state and the chance draw before it takes a node. A null result means
 * nothing was started. Stopping and pausing walk the active nodes of the pools, so no list of
 * playing nodes is kept here. Sounds are on or off, while music can also be paused.
 */
#include "framework/audio/sound.h"

#include "appframe/events.h"
#include "engine/core/random.h"
#include "framework/audio/audio_nodes.h"
#include "framework/audio/reference.h"
#include "framework/managers/pools_manager.h"
#include "framework/managers/settings_manager.h"

namespace Quoriel {

using Audio::Entities::Node;
using Managers::PoolsManager;

namespace {

// The comparison is strict, so a draw equal to the chance still plays: with chance 0.25, a draw of
// 0.25 plays and 0.3 is lost.
bool ChanceLost(const Audio::Reference& reference) {
    return engine::Random::Value() > reference.chance;
}

const Audio::Reference& Pick(std::span<const Audio::Reference* const> references) {
    if (references.empty()) {
        throw IndexOutOfRangeException();
    }
    // The upper bound is excluded, so three references give index 0, 1 or 2.
    return *references[static_cast<size_t>(
        engine::Random::Range(0, static_cast<int>(references.size())))];
}

}  // namespace

// Sound -----------------------------------------------------------------------------------------

void Sound::LoadState() {
    ReadState(EnabledIf(Managers::SettingsManager::settings.audio.sound.isEnableByDefault));
}

Node* Sound::Play(const Reference& reference, float pitch, float volume, bool loop) {
    // The chance is drawn last, so a request refused for its state or missing clip uses up no
    // random number.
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
    // The pitch is worked out before the four-argument overload runs its checks, so a random pitch
    // is drawn even for a request that then plays nothing.
    return Play(reference, reference.GetTargetPitch(), reference.GetTargetVolume(), loop);
}

Node* Sound::Play(std::span<const Reference* const> references, float pitch, float volume,
                  bool loop) {
    // Pick runs before the state is tested, so an empty list throws even while sound is off.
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
    SwitchTo(FeatureState::Enabled, Events::SoundEnabled);
}

void Sound::Disable() {
    SwitchTo(FeatureState::Disabled, Events::SoundDisabled);
}

FeatureState Sound::ChangeState(FeatureState value) {
    // Switching off also silences what is playing now.
    const bool switchingOff = value == FeatureState::Disabled && state != FeatureState::Disabled;
    // The old state had to be compared before this call, which can replace it. Going from Disabled
    // to Disabled therefore skips the Stop below.
    ChangeOnOff(value);
    if (switchingOff) {
        Stop();
    }
    return state;
}

// Music -----------------------------------------------------------------------------------------

void Music::Initialize() {
    // The default answer is added only on the first run and only to an empty slot, so a platform
    // handler registered earlier is kept.
    if (InitializeOnce() && isAvailable.Empty()) {
        isAvailable.Add([] { return true; });
    }
}

void Music::LoadState() {
    ReadState(EnabledIf(Managers::SettingsManager::settings.audio.music.isEnableByDefault));
    // Checked after the stored state is read, so an unavailable device overrides a stored Enabled.
    if (!IsAvailable()) {
        state = FeatureState::Disabled;  // not stored: the device may play music next time
    }
}

Node* Music::Play(const Reference& reference, float pitch, float volume, bool loop) {
    // Paused counts as not enabled, so new music is refused during a pause as well as when
    // switched off.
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
    SwitchTo(FeatureState::Enabled, Events::MusicEnabled);
}

void Music::Disable() {
    SwitchTo(FeatureState::Disabled, Events::MusicDisabled);
}

void Music::Pause() {
    state = FeatureState::Paused;
    PauseSounds();
    // Raised last, so listeners find the state already Paused and the active nodes already paused.
    Events::MusicPaused.Call();
}

void Music::Resume() {
    state = FeatureState::Enabled;
    // Pause has no matching save; here the state is Enabled again, which is a value that may be
    // stored.
    SaveState();
    ResumeSounds();
    Events::MusicResumed.Call();
}

// Leaves the state alone, so while music is enabled a new Play can follow at once.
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
            // Switching off comes before stopping, so a MusicStopped listener that asks for new
            // music is refused.
            Disable();
            Stop();
            break;
        case FeatureState::Enabled:
            // Disabling stopped the nodes, so there is nothing to resume from that state; only a
            // pause leaves nodes that can continue.
            if (state == FeatureState::Disabled) {
                Enable();
            } else {
                Resume();
            }
            break;
    }
    return state;
}

// Never leads to Paused: a paused state goes to Enabled, and the other two swap.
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
    // A slot that yields no value counts as unavailable.
    return isAvailable.Call().value_or(false);
}

void Music::ResetForTests() {
    // Set directly, so neither storage nor listeners notice the reset.
    state = FeatureState::Enabled;
    isAvailable.Replace([] { return true; });
}

}  // namespace Quoriel
