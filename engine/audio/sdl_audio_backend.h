#pragma once

#include <cstdint>

#include "engine/audio/audio_backend.h"

namespace engine {

// The sound device through SDL: a callback thread asks for blocks of samples and the audio
// system mixes them from what the main thread last published. SDL converts to whatever the
// device really takes. SDL_AUDIODRIVER picks a driver ("dummy" and "disk" included); otherwise
// the drivers are tried quietly, and a machine without a sound device says so in one line.
class SdlAudioBackend final : public AudioBackend {
public:
    explicit SdlAudioBackend(int bufferFrames = 1024) : bufferFrames_(bufferFrames) {}
    ~SdlAudioBackend() override;

    const char* Name() const override { return "sdl"; }
    bool Start(AudioSystem& system, int rate) override;
    void Stop() override;

private:
    // Starts SDL's audio with `driver` (none: SDL's own choice) and opens its default device.
    bool Open(AudioSystem& system, int rate, const char* driver);

    int bufferFrames_;
    uint32_t device_ = 0;
    bool subsystem_ = false;
    int openedRate_ = 0;
    int openedFrames_ = 0;
};

}  // namespace engine
