/*
 * Builds clips either from samples in memory or from a decoded WAV file; both ways end in Set,
 * which stores the shared samples beside the figures of the source sound.
 */
#include "engine/audio/audio_clip.h"

#include "engine/audio/wav_decoder.h"

namespace engine {

void AudioClip::Set(std::shared_ptr<const ClipData> data, int frequency, size_t frames) {
    channels_ = data->channels;
    frequency_ = frequency;
    frames_ = frames;
    // Seconds come from the source's own rate and frame count, not from the converted samples:
    // 22050 frames at 44100 give 0.5.
    length_ = frequency > 0 ? static_cast<float>(static_cast<double>(frames) / frequency) : 0.0f;
    data_ = std::move(data);
}

std::unique_ptr<AudioClip> AudioClip::FromSamples(std::vector<float> samples, int channels,
                                                  int rate) {
    auto data = std::make_shared<ClipData>();
    data->channels = channels < 1 ? 1 : (channels > 2 ? 2 : channels);
    data->rate = rate;
    data->frames = samples.size() / static_cast<size_t>(data->channels);
    // Drops a trailing partial frame: 5 samples in stereo make 2 frames, so 4 samples stay.
    samples.resize(data->frames * static_cast<size_t>(data->channels));
    data->samples = std::move(samples);
    auto clip = std::make_unique<AudioClip>();
    // Copied out first, because `data` is moved from in the call below.
    const size_t frames = data->frames;
    clip->Set(std::move(data), rate, frames);
    return clip;
}

std::unique_ptr<AudioClip> AudioClip::LoadWav(const std::filesystem::path& file, int outputRate,
                                              std::string& error) {
    DecodedWav wav;
    if (!DecodeWav(file, outputRate, wav, error)) {
        return nullptr;
    }
    auto clip = std::make_unique<AudioClip>();
    clip->Set(std::make_shared<ClipData>(std::move(wav.data)), wav.sourceRate, wav.sourceFrames);
    return clip;
}

}  // namespace engine
