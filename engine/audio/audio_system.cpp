/*
 * Turns the enabled sources into a list of voices once per frame and hands it to the thread that
 * mixes. Components put themselves on the source and listener lists; Update walks these on the
 * main thread, fills the back buffer of published_ and publishes it, and Render reads the latest
 * publication on the backend's thread. The mixer belongs to the rendering side, so StartBackend
 * resets it only after the old backend has stopped. The clip loaders registered at the end decode
 * to this system's output rate.
 */
#include "engine/audio/audio_system.h"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>

#include "engine/assets/resources.h"
#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_listener.h"
#include "engine/audio/audio_mixer_group.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/sdl_audio_backend.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/type.h"

namespace engine {

AudioSystem::AudioSystem() {
    sources_.reserve(128);
    listeners_.reserve(4);
}

AudioSystem& AudioSystem::Instance() {
    // Never destroyed: components may go after the other statics, and the device thread may
    // still be mixing while the process exits.
    static AudioSystem* system = new AudioSystem();
    return *system;
}

// The slot fills the high 32 bits and the generation the low ones: slot 3, generation 2 gives
// 0x300000002.
uint64_t AudioSystem::VoiceKey(const AudioSource& source) {
    const ObjectId id = source.Id();
    return (static_cast<uint64_t>(id.slot) << 32) | id.generation;
}

// A second registration does nothing; a source listed twice would advance twice a frame and take
// two voices with one key. List order also decides who gets a voice when there are too many.
void AudioSystem::Register(AudioSource& source) {
    if (std::find(sources_.begin(), sources_.end(), &source) == sources_.end()) {
        sources_.push_back(&source);
    }
}

void AudioSystem::Unregister(AudioSource& source) {
    sources_.erase(std::remove(sources_.begin(), sources_.end(), &source), sources_.end());
}

void AudioSystem::Register(AudioListener& listener) {
    if (std::find(listeners_.begin(), listeners_.end(), &listener) == listeners_.end()) {
        listeners_.push_back(&listener);
    }
}

void AudioSystem::Unregister(AudioListener& listener) {
    listeners_.erase(std::remove(listeners_.begin(), listeners_.end(), &listener),
                     listeners_.end());
}

// The listener registered first wins; when it unregisters, the next in order takes over.
AudioListener* AudioSystem::Listener() const {
    return listeners_.empty() ? nullptr : listeners_.front();
}

void AudioSystem::SetMasterVolume(float volume) {
    // NaN also ends up as 0, because the comparison inside std::max fails. There is no upper
    // limit, and the mixer sees the value with the next Update.
    masterVolume_ = std::max(0.0f, volume);
}

void AudioSystem::AfterLateFrame(float, float unscaledDeltaTime) {
    Update(unscaledDeltaTime);
}

void AudioSystem::Update(float seconds) {
    // With no listener, sources are heard from the origin with no rotation.
    glm::vec3 listenerPosition(0.0f);
    glm::quat toListener(1.0f, 0.0f, 0.0f, 0.0f);
    if (const AudioListener* listener = Listener()) {
        const Transform& t = listener->GetTransform();
        listenerPosition = t.Position();
        toListener = glm::inverse(t.Rotation());
    }

    MixState& state = published_.Back();
    // The back buffer still holds an older publication; its count tells which slots may still own
    // clips.
    const size_t previous = state.count;
    size_t n = 0;
    for (AudioSource* s : sources_) {
        // Runs before the checks below, and those use continue rather than break, so sources
        // without a voice keep time too.
        s->Advance(seconds);
        if (s->state_ == AudioSource::State::Stopped || s->clip_ == nullptr ||
            n == MixState::kMaxVoices) {
            continue;
        }
        const std::shared_ptr<const ClipData>& data = s->clip_->Data();
        if (!data) {
            continue;
        }
        float gain = s->mute_ ? 0.0f : s->volume_;
        if (s->output_ != nullptr) {
            gain *= s->output_->EffectiveVolume();
        }
        float pan = 0.0f;
        const float blend = s->spatialBlend_;
        if (blend > 0.0f) {
            const glm::vec3 offset = s->GetTransform().Position() - listenerPosition;
            const float distance = glm::length(offset);
            // Blends between no attenuation and the full one: a factor of 0.25 at blend 0.5 gives
            // 1 - 0.75 * 0.5 = 0.625.
            gain *= 1.0f + (s->Attenuation(distance) - 1.0f) * blend;
            // At the listener's own position there is no direction to normalise, so the pan stays
            // centred.
            if (distance > 1e-5f) {
                const glm::vec3 local = toListener * (offset / distance);
                // A spread of 90 gives width 0.5, so a sound fully to the right pans to 0.5 at
                // blend 1.
                const float width = std::clamp(1.0f - s->spread_ / 180.0f, 0.0f, 1.0f);
                pan = std::clamp(local.x, -1.0f, 1.0f) * blend * width;
            }
        }
        Voice& v = state.voices[n++];
        v.key = VoiceKey(*s);
        v.token = s->playToken_;
        v.clip = data;
        // The start of the play, not the current time: 1.5 s at 48000 Hz is frame 72000. A changed
        // token is what makes the mixer go back to it.
        v.startFrame = s->startTime_ * data->rate;
        // Clip frames per output frame: pitch 2 with equal rates steps by 2. A negative pitch
        // becomes 0.
        v.step = std::max(0.0, static_cast<double>(s->pitch_)) * data->rate / outputRate_;
        // Balance: the centre keeps full level in both ears, a side fades the other one out.
        v.gainLeft = gain * std::min(1.0f, 1.0f - pan);
        // Pan 0.5 gives left 0.5 and right 1; pan -1 gives left 1 and right 0.
        v.gainRight = gain * std::min(1.0f, 1.0f + pan);
        v.loop = s->loop_;
        v.paused = s->state_ == AudioSource::State::Paused;
    }
    // Let go of clips no longer played, here on the main thread.
    for (size_t i = n; i < previous; ++i) {
        state.voices[i].clip.reset();
    }
    state.count = n;
    state.masterVolume = masterVolume_;
    publishedVoices_ = n;
    // Must come last: from here the mixing thread may read this buffer, so state is off limits.
    published_.Publish();
}

void AudioSystem::Render(float* out, size_t frames) {
    mixer_.Mix(published_.Latest(), out, frames);
    // Relaxed is enough, as the counter orders no other data.
    renderedBlocks_.fetch_add(1, std::memory_order_relaxed);
}

bool AudioSystem::StartBackend(std::unique_ptr<AudioBackend> backend) {
    // The old backend's thread may be inside Render, so it has to end before the mixer is reset.
    // If the new backend then fails, none is left running.
    StopBackend();
    mixer_.Reset();
    if (!backend || !backend->Start(*this, outputRate_)) {
        return false;
    }
    backend_ = std::move(backend);
    return true;
}

void AudioSystem::StopBackend() {
    if (backend_) {
        backend_->Stop();
        backend_.reset();
    }
}

bool AudioSystem::StartDevice() {
    if (StartBackend(std::make_unique<SdlAudioBackend>())) {
        return true;
    }
    // The null backend takes over, yet the result stays false to tell the caller there is no real
    // device.
    StartBackend(std::make_unique<NullAudioBackend>());
    return false;
}

void RegisterAudioTypes() {
    TypeRegistry::Register<AudioClip>();
    TypeRegistry::Register<AudioMixerGroup>();
    TypeRegistry::Register<AudioSource>();
    TypeRegistry::Register<AudioListener>();
    using ClipLoader = std::unique_ptr<AudioClip> (*)(const std::string&, int, std::string&);
    struct Format {
        const char* extension;
        const char* name;
        ClipLoader load;
    };
    static constexpr Format formats[] = {{"wav", "WAV", &AudioClip::LoadWav},
                                         {"ogg", "OGG Vorbis", &AudioClip::LoadOgg}};
    for (const Format& format : formats) {
        // The loader outlives this call and holds format by reference, which works because formats
        // is static. The output rate is read at each load, not here.
        Resources::RegisterLoader(
            format.extension, AudioClip::StaticType(), [&format](Resources::LoadRequest& request) {
                std::string bytes;
                if (!request.Read(bytes)) {
                    return static_cast<Asset*>(nullptr);
                }
                std::string error;
                std::unique_ptr<AudioClip> clip =
                    format.load(bytes, AudioSystem::Instance().OutputRate(), error);
                if (!clip) {
                    Log::Error("{}: not a readable {} file: {}", request.SourceFile(), format.name,
                               error);
                    return static_cast<Asset*>(nullptr);
                }
                return static_cast<Asset*>(&request.Keep(std::move(clip)));
            });
    }
}

}  // namespace engine
