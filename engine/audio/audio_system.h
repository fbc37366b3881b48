#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/app/player_loop.h"
#include "engine/audio/audio_backend.h"
#include "engine/audio/audio_mixer.h"
#include "engine/audio/triple_buffer.h"

namespace engine {

class AudioListener;
class AudioSource;

// The audio of the running game. On the main thread, once per frame after the late frame hooks,
// it advances every enabled source by the frame's real time, ends the one-shots that reached
// their end, works out what each playing source sounds like from the listener (volume, mixer
// groups, mute, roll-off, pan, pitch) and publishes that for the mixer. The backend's thread
// mixes from the latest publication only, so game state is never read off the main thread.
//
// Only the first MixState::kMaxVoices playing sources are heard; the rest keep time silently.
class AudioSystem final : public LoopSystem {
public:
    static constexpr int kDefaultOutputRate = 48000;

    // Lives for the whole process, so components may unregister at any time.
    static AudioSystem& Instance();

    void AfterLateFrame(float deltaTime, float unscaledDeltaTime) override;

    // Main thread: advances the sources by `seconds` of real time and publishes the mix.
    void Update(float seconds);

    // Output. Without a started backend nothing is heard (as with the null backend).
    // StartDevice opens the sound device and falls back to the null backend when there is none.
    bool StartDevice();
    bool StartBackend(std::unique_ptr<AudioBackend> backend);
    void StopBackend();
    const AudioBackend* Backend() const { return backend_.get(); }

    // The mixer side: mixes the latest publication into `out` (`frames` interleaved stereo
    // frames). Called by the backend's thread, or by a test; one caller at a time. (The frame's
    // render hook keeps its name beside it; audio does nothing there.)
    using LoopSystem::Render;
    void Render(float* out, size_t frames);
    // How many blocks Render has mixed (any thread).
    uint64_t RenderedBlocks() const { return renderedBlocks_.load(std::memory_order_relaxed); }
    // The mixer itself, for inspection from the thread that calls Render.
    const AudioMixer& Mixer() const { return mixer_; }

    int OutputRate() const { return outputRate_; }
    // For clips loaded after this; set it before loading any.
    void SetOutputRate(int rate) { outputRate_ = rate; }
    float MasterVolume() const { return masterVolume_; }
    void SetMasterVolume(float volume);

    // The listener spatial sources are heard from, or nullptr.
    AudioListener* Listener() const;
    size_t SourceCount() const { return sources_.size(); }
    // Voices in the last publication.
    size_t PublishedVoices() const { return publishedVoices_; }

    // Identity of a source in the mix.
    static uint64_t VoiceKey(const AudioSource& source);

    // Called by the components as they are enabled and disabled.
    void Register(AudioSource& source);
    void Unregister(AudioSource& source);
    void Register(AudioListener& listener);
    void Unregister(AudioListener& listener);

private:
    AudioSystem();

    std::vector<AudioSource*> sources_;
    std::vector<AudioListener*> listeners_;
    TripleBuffer<MixState> published_;
    size_t publishedVoices_ = 0;
    AudioMixer mixer_;
    std::unique_ptr<AudioBackend> backend_;
    std::atomic<uint64_t> renderedBlocks_{0};
    int outputRate_ = kDefaultOutputRate;
    float masterVolume_ = 1;
};

// Registers the audio types and the loaders of .wav and .ogg (Vorbis) files as audio clips.
void RegisterAudioTypes();

}  // namespace engine
