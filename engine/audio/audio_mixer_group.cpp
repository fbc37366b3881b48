/*
 * Forms a tree of volume groups through parent pointers. SetParent keeps the chain free of loops
 * by asking WouldLoop, and EffectiveVolume walks that chain on each call, so a change to an
 * ancestor counts at once.
 */
#include "engine/audio/audio_mixer_group.h"

#include <algorithm>
#include <string>

#include "engine/core/fields.h"
#include "engine/core/log.h"

namespace engine {

AudioMixerGroup::AudioMixerGroup(std::string_view name, AudioMixerGroup* parent, float volume) {
    SetSource(std::string(name), "");
    SetVolume(volume);
    SetParent(parent);
}

void AudioMixerGroup::SetVolume(float volume) {
    // Only the lower end is limited; values above 1 amplify.
    volume_ = std::max(0.0f, volume);
}

bool AudioMixerGroup::WouldLoop(const AudioMixerGroup* parent) const {
    for (const AudioMixerGroup* g = parent; g != nullptr; g = g->parent_) {
        if (g == this) {
            return true;
        }
    }
    return false;
}

void AudioMixerGroup::SetParent(AudioMixerGroup* parent) {
    // A null parent never counts as a loop, so parent->Name() is reached only with a real one. A
    // refusal also drops the former parent.
    if (WouldLoop(parent)) {
        Log::Error("Audio mixer group '{}': parent '{}' would make a loop; it keeps no parent",
                   Name(), parent->Name());
        parent_ = nullptr;
        return;
    }
    parent_ = parent;
}

float AudioMixerGroup::EffectiveVolume() const {
    float v = 1.0f;
    for (const AudioMixerGroup* g = this; g != nullptr; g = g->parent_) {
        if (g->mute_) {
            return 0.0f;
        }
        // A group at 0.5 under a parent at 0.8 gives 0.4.
        v *= g->volume_;
    }
    return v;
}

void AudioMixerGroup::VisitFields(FieldVisitor& v) {
    Super::VisitFields(v);
    Field(v, "volume", volume_);
    Field(v, "mute", mute_);
    Field(v, "parent", parent_);
}

void AudioMixerGroup::OnLoaded() {
    // Loading fills the fields directly, past the setters, so their limits are applied here.
    volume_ = std::max(0.0f, volume_);
    AudioMixerGroup* parent = parent_;
    parent_ = nullptr;
    SetParent(parent);
}

}  // namespace engine
