// SDL backend file.
#include "engine/audio/sdl_audio_backend.h"

#include <SDL.h>

#include <filesystem>
#include <string>
#include <string_view>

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

bool HasEntry(const char* folder, std::string_view prefix) {
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        if (entry.path().filename().string().starts_with(prefix)) {
            return true;
        }
    }
    return false;
}

// Some drivers' libraries write their own lines to stderr for every device they fail to open:
// those are asked only when there is something for them to find (a PCM device node, or the
// sound server's socket). The placeholders that make no sound are asked only by name.
bool WorthTrying(std::string_view driver) {
    if (driver == "dummy" || driver == "disk") {
        return false;
    }
    if (driver == "alsa") {
        return HasEntry("/dev/snd", "pcmC");
    }
    if (driver == "sndio") {
        return HasEntry("/dev/snd", "pcmC") || HasEntry("/tmp/sndio", "sock");
    }
    return true;
}

}  // namespace

SdlAudioBackend::~SdlAudioBackend() {
    Stop();
}

bool SdlAudioBackend::Start(AudioSystem& system, int rate) {
    Stop();
    const char* chosen = SDL_GetHint(SDL_HINT_AUDIODRIVER);  // the variable, or a hint
    if (chosen != nullptr && *chosen != '\0') {
        // A driver asked for by name is SDL's business, and its failure worth a warning.
        if (!Open(system, rate, nullptr)) {
            Log::Warning("Audio: no sound device ({}); playing silently", SDL_GetError());
            return false;
        }
    } else {
        bool opened = false;
        for (int i = 0; i < SDL_GetNumAudioDrivers() && !opened; ++i) {
            const char* driver = SDL_GetAudioDriver(i);
            opened = driver != nullptr && WorthTrying(driver) && Open(system, rate, driver);
        }
        if (!opened) {
            Log::Info("Audio: no sound device; playing silently");
            return false;
        }
    }
    Log::Info("Audio: {} device at {} Hz, {} frames per block", SDL_GetCurrentAudioDriver(),
              openedRate_, openedFrames_);
    SDL_PauseAudioDevice(device_, 0);
    return true;
}

bool SdlAudioBackend::Open(AudioSystem& system, int rate, const char* driver) {
    if (driver != nullptr) {
        SDL_SetHint(SDL_HINT_AUDIODRIVER, driver);  // for this start only: the next one probes
    }
    const bool initialised = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
    if (driver != nullptr) {
        SDL_ResetHint(SDL_HINT_AUDIODRIVER);
    }
    if (!initialised) {
        return false;
    }
    subsystem_ = true;
    SDL_AudioSpec want{};
    want.freq = rate;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = static_cast<Uint16>(bufferFrames_);
    want.callback = Callback;
    want.userdata = &system;
    // No changes allowed: SDL converts to the device's own format, so the mixer keeps one.
    SDL_AudioSpec have{};
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (device_ == 0) {
        const std::string why = SDL_GetError();  // kept past the shutdown, for the caller
        Stop();
        SDL_SetError("%s", why.c_str());
        return false;
    }
    openedRate_ = have.freq;
    openedFrames_ = have.samples;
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
