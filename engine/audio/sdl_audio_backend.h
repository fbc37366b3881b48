#pragma once

#include <cstdint>

#include "engine/audio/audio_backend.h"

namespace engine {

// The sound device through SDL: a callback thread asks for blocks of samples and the audio
// system mixes them from what the main thread last published. SDL converts to whatever the
// device really takes. The driver is SDL's choice (SDL_AUDIODRIVER picks one, "dummy" and
// "disk" included).
class SdlAudioBackend final : public AudioBackend {
public:
    explicit SdlAudioBackend(int bufferFrames = 1024) : bufferFrames_(bufferFrames) {}
    ~SdlAudioBackend() override;

    const char* Name() const override { return "sdl"; }
    bool Start(AudioSystem& system, int rate) override;
    void Stop() override;

private:
    int bufferFrames_;
    uint32_t device_ = 0;
    bool subsystem_ = false;
};

}  // namespace engine
