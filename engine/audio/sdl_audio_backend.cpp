// SDL backend file.
#include "engine/audio/sdl_audio_backend.h"

#include <SDL.h>

#include "engine/audio/audio_system.h"
#include "engine/core/log.h"

namespace engine {

namespace {

// Runs on SDL's audio thread. A stereo float frame takes 8 bytes, so a block of 8192 bytes asks
// for 1024 frames.
void Callback(void* user, Uint8* stream, int bytes) {
    auto* system = static_cast<AudioSystem*>(user);
    const size_t frames = static_cast<size_t>(bytes) / (2 * sizeof(float));
    system->Render(reinterpret_cast<float*>(stream), frames);
}

}  // namespace

SdlAudioBackend::~SdlAudioBackend() {
    Stop();
}

bool SdlAudioBackend::Start(AudioSystem& system, int rate) {
    Stop();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        Log::Warning("Audio: SDL audio could not start: {}", SDL_GetError());
        return false;
    }
    // Set before the device is opened, so the Stop on the failure path below also shuts the
    // subsystem down.
    subsystem_ = true;
    SDL_AudioSpec want{};
    want.freq = rate;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    // SDL takes the block size as 16 bits, so bufferFrames_ has to fit in that range.
    want.samples = static_cast<Uint16>(bufferFrames_);
    want.callback = Callback;
    want.userdata = &system;
    SDL_AudioSpec have{};
    // No changes allowed: SDL converts to the device's own format, so the mixer keeps one.
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (device_ == 0) {
        Log::Warning("Audio: no sound device ({}); playing silently", SDL_GetError());
        Stop();
        return false;
    }
    Log::Info("Audio: {} device at {} Hz, {} frames per block", SDL_GetCurrentAudioDriver(),
              have.freq, have.samples);
    // SDL opens devices paused; the callback starts asking for blocks only after this call.
    SDL_PauseAudioDevice(device_, 0);
    return true;
}

// Closes the device before its subsystem. Each part is checked and cleared separately, so this
// works after a partly failed Start and when called repeatedly, as Start and the destructor may
// do.
void SdlAudioBackend::Stop() {
    if (device_ != 0) {
        SDL_CloseAudioDevice(device_);  // waits for the callback thread to finish
        device_ = 0;
    }
    if (subsystem_) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        subsystem_ = false;
    }
}

}  // namespace engine
