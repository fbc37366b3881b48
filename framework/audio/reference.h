#pragma once

#include "engine/assets/asset.h"
#include "engine/core/fields.h"

namespace engine {
class AudioClip;
class AudioMixerGroup;
}  // namespace engine

namespace Quoriel::Audio {

// What a sound plays and how: an editor-made data asset.
//
//   type: Quoriel.Audio.Reference
//   fields: {clip: Audio/tap, volume: 0.8, randomPitch: true, minRandomPitch: 0.9, ...}
class Reference : public engine::DataAsset {
    FLOSS_OBJECT(Reference, engine::DataAsset, "Quoriel.Audio.Reference")

public:
    engine::AudioClip* clip = nullptr;  // none: nothing is played
    float chance = 1.0f;                // probability in [0, 1] that a play request plays
    float volume = 1.0f;
    float pitch = 1.0f;
    float delay = 0.0f;  // seconds before the clip starts
    bool spatial = false;
    bool randomPitch = false;
    float minRandomPitch = 1.0f;
    float maxRandomPitch = 1.0f;
    engine::AudioMixerGroup* output = nullptr;  // none: the default output

    virtual float GetTargetVolume() const { return volume; }
    // A uniform draw in [minRandomPitch, maxRandomPitch] with randomPitch, else pitch.
    virtual float GetTargetPitch() const;

    void VisitFields(engine::FieldVisitor& v) override;
};

}  // namespace Quoriel::Audio
