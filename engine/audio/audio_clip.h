#pragma once

#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/asset.h"

namespace engine {

// The samples of a clip as the mixer reads them: interleaved floats, one or two channels, at
// `rate` frames per second. Immutable once made and shared with the mixer thread, so a clip
// unloaded while it plays stays readable until the mixer lets it go.
struct ClipData {
    std::vector<float> samples;
    int channels = 1;
    int rate = 48000;
    size_t frames = 0;
};

// A sound: what an audio source plays. Loaded from WAV files (8, 16 or 32-bit integer and float
// PCM) or OGG Vorbis files, converted to floats at the mixer's rate once, at load time.
class AudioClip final : public Asset {
    FLOSS_OBJECT(AudioClip, Asset, "Engine.AudioClip")

public:
    AudioClip() = default;

    // A clip from interleaved samples (tests, generated sounds). Channels beyond two are not
    // supported here: give one or two.
    static std::unique_ptr<AudioClip> FromSamples(std::vector<float> samples, int channels,
                                                  int rate);

    // Decodes a WAV file's bytes and converts them to floats at `outputRate` (more than two
    // channels are mixed down to two). nullptr with `error` set when they cannot be read.
    static std::unique_ptr<AudioClip> LoadWav(const std::string& bytes, int outputRate,
                                              std::string& error);
    // The same for an OGG Vorbis file (music loops).
    static std::unique_ptr<AudioClip> LoadOgg(const std::string& bytes, int outputRate,
                                              std::string& error);

    int Channels() const { return channels_; }
    // The rate of the source, in frames per second.
    int Frequency() const { return frequency_; }
    // Frames at that rate.
    size_t SampleFrames() const { return frames_; }
    // Seconds.
    float Length() const { return length_; }

    const std::shared_ptr<const ClipData>& Data() const { return data_; }

private:
    void Set(std::shared_ptr<const ClipData> data, int frequency, size_t frames);
    static std::unique_ptr<AudioClip> Made(ClipData data, int frequency, size_t frames);

    std::shared_ptr<const ClipData> data_;
    int channels_ = 1;
    int frequency_ = 0;
    size_t frames_ = 0;
    float length_ = 0;
};

}  // namespace engine
