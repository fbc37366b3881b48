#pragma once

#include <string_view>

#include "engine/assets/asset.h"

namespace engine {

// A named bus that sources send to: its volume (and mute) applies to every source sending to it
// and to every group below it. On disk a data asset:
//
//   type: Engine.AudioMixerGroup
//   fields: {volume: 0.8, parent: Audio/master}
class AudioMixerGroup final : public DataAsset {
    FLOSS_OBJECT(AudioMixerGroup, DataAsset, "Engine.AudioMixerGroup")

public:
    AudioMixerGroup() = default;
    // A group made in code; its name is `name`.
    explicit AudioMixerGroup(std::string_view name, AudioMixerGroup* parent = nullptr,
                             float volume = 1.0f);

    float Volume() const { return volume_; }
    void SetVolume(float volume);
    bool Mute() const { return mute_; }
    void SetMute(bool mute) { mute_ = mute; }
    AudioMixerGroup* Parent() const { return parent_; }
    // A parent that would close a loop is refused (logged).
    void SetParent(AudioMixerGroup* parent);

    // This group's volume times its ancestors', 0 when any of them is muted.
    float EffectiveVolume() const;

    void VisitFields(FieldVisitor& v) override;
    void OnLoaded() override;

private:
    bool WouldLoop(const AudioMixerGroup* parent) const;

    float volume_ = 1;
    bool mute_ = false;
    AudioMixerGroup* parent_ = nullptr;
};

}  // namespace engine
