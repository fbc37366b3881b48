#pragma once

namespace engine {

class AudioSystem;

// Where the mixed sound goes. A backend with a device calls AudioSystem::Render from its own
// thread; the null backend has none, and the sources still keep time on the main thread.
class AudioBackend {
public:
    virtual ~AudioBackend() = default;
    virtual const char* Name() const = 0;
    // Starts output at `rate` frames per second (stereo floats). False when it cannot.
    virtual bool Start(AudioSystem& system, int rate) = 0;
    // Stops output; Render is not called after this returns.
    virtual void Stop() = 0;
};

// No output at all: headless runs and tests.
class NullAudioBackend final : public AudioBackend {
public:
    const char* Name() const override { return "null"; }
    bool Start(AudioSystem&, int) override { return true; }
    void Stop() override {}
};

}  // namespace engine
