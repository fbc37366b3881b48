#pragma once

#include <cstdint>

#include "engine/core/component.h"
#include "engine/core/curve.h"

namespace engine {

class AudioClip;
class AudioMixerGroup;

// How a spatial source fades with its distance from the listener.
enum class RolloffMode {
    Logarithmic,  // minDistance / distance: halves with each doubling, as sound does
    Linear,       // full at minDistance, silent at maxDistance
    Custom,       // the custom curve, over distance / maxDistance from 0 to 1
};

// Plays a clip. Its state lives here, on the main thread: playing, paused or stopped, and the
// time, which advances with real time (not the game's time scale) times the pitch when the
// audio system updates, so game code sees a clip end at the same frame with or without a sound
// device. The audio system sends what should be heard to the mixer every frame.
//
// A spatial source (spatial blend above 0) is attenuated by its distance from the listener and
// panned by its direction from it. Disabling the source stops it; enabling it plays the clip if
// "play on creation" is set.
class AudioSource final : public Component {
    FLOSS_OBJECT(AudioSource, Component, "Engine.AudioSource")

public:
    AudioSource() = default;
    ~AudioSource() override;

    AudioClip* Clip() const { return clip_; }
    // A different clip stops the source.
    void SetClip(AudioClip* clip);
    AudioMixerGroup* Output() const { return output_; }
    // None sends to the default output.
    void SetOutput(AudioMixerGroup* group) { output_ = group; }

    void Play();   // from the start, also when paused or playing
    void Pause();  // a playing source keeps its place
    void UnPause();
    void Stop();  // back to the start
    bool IsPlaying() const { return state_ == State::Playing; }
    bool IsPaused() const { return state_ == State::Paused; }
    // Seconds into the clip; 0 when stopped.
    float Time() const { return static_cast<float>(time_); }
    // Jumps within the clip (clamped to it); the mixer follows.
    void SetTime(float seconds);

    float Volume() const { return volume_; }
    void SetVolume(float volume);
    // Playback speed: 2 plays an octave up in half the time. Negative values play nothing.
    float Pitch() const { return pitch_; }
    void SetPitch(float pitch) { pitch_ = pitch; }
    bool Loop() const { return loop_; }
    void SetLoop(bool loop) { loop_ = loop; }
    // A muted source plays on, silently.
    bool Mute() const { return mute_; }
    void SetMute(bool mute) { mute_ = mute; }
    bool PlayOnCreation() const { return playOnCreation_; }
    void SetPlayOnCreation(bool on) { playOnCreation_ = on; }

    // 0 is a plain stereo sound, 1 fully placed in the scene.
    float SpatialBlend() const { return spatialBlend_; }
    void SetSpatialBlend(float blend);
    RolloffMode GetRolloffMode() const { return rolloffMode_; }
    void SetRolloffMode(RolloffMode mode) { rolloffMode_ = mode; }
    float MinDistance() const { return minDistance_; }
    void SetMinDistance(float d);
    float MaxDistance() const { return maxDistance_; }
    void SetMaxDistance(float d);
    const Curve& CustomRolloff() const { return customRolloff_; }
    void SetCustomRolloff(Curve curve) { customRolloff_ = std::move(curve); }
    // Degrees: 0 pans fully by direction, 180 and more is heard the same in both ears.
    float Spread() const { return spread_; }
    void SetSpread(float degrees) { spread_ = degrees; }
    // Kept for the settings that carry them; this mixer has no Doppler shift and no reverb.
    float DopplerLevel() const { return dopplerLevel_; }
    void SetDopplerLevel(float level) { dopplerLevel_ = level; }
    float ReverbZoneMix() const { return reverbZoneMix_; }
    void SetReverbZoneMix(float mix) { reverbZoneMix_ = mix; }

    // The volume factor of the roll-off at a distance from the listener (spatial blend not
    // applied).
    float Attenuation(float distance) const;

    void OnEnabled() override;
    void OnDisabled() override;
    void VisitFields(FieldVisitor& v) override;

private:
    friend class AudioSystem;
    enum class State : uint8_t { Stopped, Playing, Paused };

    // Main thread, from the audio system: real seconds since the last update.
    void Advance(double seconds);

    AudioClip* clip_ = nullptr;
    AudioMixerGroup* output_ = nullptr;
    bool playOnCreation_ = false;
    bool loop_ = false;
    bool mute_ = false;
    float volume_ = 1;
    float pitch_ = 1;
    float spatialBlend_ = 0;
    RolloffMode rolloffMode_ = RolloffMode::Logarithmic;
    float minDistance_ = 1;
    float maxDistance_ = 500;
    Curve customRolloff_ = Curve::Line(0, 1, 1, 0);
    float spread_ = 0;
    float dopplerLevel_ = 1;
    float reverbZoneMix_ = 1;

    State state_ = State::Stopped;
    double time_ = 0;
    double startTime_ = 0;    // where the mixer starts the current play
    uint32_t playToken_ = 0;  // changes whenever the mixer must restart from startTime_
};

}  // namespace engine
