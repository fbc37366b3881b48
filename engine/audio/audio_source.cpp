/*
 * Holds the playback state and settings of one sound source and keeps its time on the caller's
 * clock. Play, Stop and SetTime set the position outright: they store it in startTime_ and change
 * playToken_, while pausing and the normal passing of time in Advance leave both alone. Enabling
 * registers the source with AudioSystem; disabling stops it and unregisters it.
 */
#include "engine/audio/audio_source.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_mixer_group.h"
#include "engine/audio/audio_system.h"
#include "engine/core/fields.h"

namespace engine {

AudioSource::~AudioSource() {
    AudioSystem::Instance().Unregister(*this);
}

void AudioSource::SetClip(AudioClip* clip) {
    // Setting the same clip again does not interrupt it. A different one stops playback, as the
    // old time belongs to the old clip.
    if (clip == clip_) {
        return;
    }
    Stop();
    clip_ = clip;
}

// Starts from the beginning in any state, even when paused; UnPause is the call that continues.
void AudioSource::Play() {
    state_ = State::Playing;
    time_ = 0;
    startTime_ = 0;
    ++playToken_;
}

void AudioSource::Pause() {
    if (state_ == State::Playing) {
        state_ = State::Paused;
    }
}

void AudioSource::UnPause() {
    if (state_ == State::Paused) {
        state_ = State::Playing;
    }
}

void AudioSource::Stop() {
    state_ = State::Stopped;
    time_ = 0;
    startTime_ = 0;
    ++playToken_;
}

void AudioSource::SetTime(float seconds) {
    const double length = clip_ != nullptr ? clip_->Length() : 0.0;
    // Without a clip the length is 0, so the time becomes 0. The state is kept: a paused source
    // stays paused.
    time_ = std::clamp(static_cast<double>(seconds), 0.0, length);
    startTime_ = time_;
    ++playToken_;
}

void AudioSource::SetVolume(float volume) {
    volume_ = std::clamp(volume, 0.0f, 1.0f);
}

void AudioSource::SetSpatialBlend(float blend) {
    spatialBlend_ = std::clamp(blend, 0.0f, 1.0f);
}

void AudioSource::SetMinDistance(float d) {
    minDistance_ = std::max(0.0f, d);
}

void AudioSource::SetMaxDistance(float d) {
    maxDistance_ = std::max(0.0f, d);
}

void AudioSource::Advance(double seconds) {
    if (state_ != State::Playing) {
        return;
    }
    const double length = clip_ != nullptr ? clip_->Length() : 0.0;
    if (length <= 0.0) {
        Stop();
        return;
    }
    // Time runs in clip seconds, so 0.5 s at pitch 2 moves it by 1 s. A negative pitch holds it
    // still.
    time_ += seconds * std::max(0.0f, pitch_);
    if (time_ < length) {
        return;
    }
    if (loop_) {
        // Carries the overshoot into the next round: 3.4 s in a 3 s clip becomes 0.4 s.
        time_ = std::fmod(time_, length);
    } else {
        state_ = State::Stopped;
        time_ = 0;
    }
}

float AudioSource::Attenuation(float distance) const {
    // The floor avoids a division by zero, and maxD is never below minD, as std::clamp requires.
    const float minD = std::max(minDistance_, 1e-4f);
    const float maxD = std::max(maxDistance_, minD);
    switch (rolloffMode_) {
        case RolloffMode::Logarithmic:
            // With distances 1 and 500, a listener 4 away hears 0.25; past 500 the gain stays at
            // 0.002.
            return minD / std::clamp(distance, minD, maxD);
        case RolloffMode::Linear:
            if (maxD <= minD) {
                return distance <= minD ? 1.0f : 0.0f;
            }
            // With distances 1 and 11, a listener 6 away hears 0.5.
            return 1.0f - (std::clamp(distance, minD, maxD) - minD) / (maxD - minD);
        case RolloffMode::Custom: {
            // The curve is read over 0 to maxDistance_ and ignores minDistance_; a maximum of 0
            // reads its far end.
            const float x =
                maxDistance_ > 0 ? std::clamp(distance / maxDistance_, 0.0f, 1.0f) : 1.0f;
            return std::clamp(customRolloff_.Evaluate(x), 0.0f, 1.0f);
        }
    }
    return 1.0f;
}

void AudioSource::OnEnabled() {
    AudioSystem::Instance().Register(*this);
    // Runs at each enabling, so a source enabled again starts over.
    if (playOnCreation_ && clip_ != nullptr) {
        Play();
    }
}

void AudioSource::OnDisabled() {
    Stop();
    AudioSystem::Instance().Unregister(*this);
}

void AudioSource::VisitFields(FieldVisitor& v) {
    Super::VisitFields(v);
    Field(v, "clip", clip_);
    Field(v, "output", output_);
    Field(v, "playOnCreation", playOnCreation_);
    Field(v, "loop", loop_);
    Field(v, "mute", mute_);
    Field(v, "volume", volume_);
    Field(v, "pitch", pitch_);
    Field(v, "spatialBlend", spatialBlend_);
    Field(v, "rolloffMode", rolloffMode_);
    Field(v, "minDistance", minDistance_);
    Field(v, "maxDistance", maxDistance_);
    Field(v, "customRolloff", customRolloff_);
    Field(v, "spread", spread_);
    Field(v, "dopplerLevel", dopplerLevel_);
    Field(v, "reverbZoneMix", reverbZoneMix_);
}

}  // namespace engine
