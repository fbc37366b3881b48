/*
 * Makes audio clips from raw samples or from WAV and OGG bytes, with each factory ending in Set. A
 * clip keeps the source's rate and frame count for its own queries, while ClipData carries the
 * rate and frames of the samples the mixer reads.
 */
#include "engine/audio/audio_clip.h"

#include "engine/audio/clip_decoder.h"

namespace engine {

void AudioClip::Set(std::shared_ptr<const ClipData> data, int frequency, size_t frames) {
    channels_ = data->channels;
    frequency_ = frequency;
    frames_ = frames;
    // Divided as doubles to keep precision for long clips: 66150 frames at 44100 give 1.5 seconds.
    // A rate of zero or less gives length 0.
    length_ = frequency > 0 ? static_cast<float>(static_cast<double>(frames) / frequency) : 0.0f;
    data_ = std::move(data);
}

std::unique_ptr<AudioClip> AudioClip::FromSamples(std::vector<float> samples, int channels,
                                                  int rate) {
    auto data = std::make_shared<ClipData>();
    data->channels = channels < 1 ? 1 : (channels > 2 ? 2 : channels);
    data->rate = rate;
    // Only whole frames count: 7 samples in 2 channels make 3 frames, and the resize drops the
    // seventh.
    data->frames = samples.size() / static_cast<size_t>(data->channels);
    samples.resize(data->frames * static_cast<size_t>(data->channels));
    data->samples = std::move(samples);
    auto clip = std::make_unique<AudioClip>();
    // Copied out first, because `data` is moved from in the call below.
    const size_t frames = data->frames;
    clip->Set(std::move(data), rate, frames);
    return clip;
}

std::unique_ptr<AudioClip> AudioClip::Made(ClipData data, int frequency, size_t frames) {
    auto clip = std::make_unique<AudioClip>();
    clip->Set(std::make_shared<ClipData>(std::move(data)), frequency, frames);
    return clip;
}

std::unique_ptr<AudioClip> AudioClip::LoadWav(const std::string& bytes, int outputRate,
                                              std::string& error) {
    DecodedClip decoded;
    if (!DecodeWav(bytes, outputRate, decoded, error)) {
        return nullptr;
    }
    return Made(std::move(decoded.data), decoded.sourceRate, decoded.sourceFrames);
}

std::unique_ptr<AudioClip> AudioClip::LoadOgg(const std::string& bytes, int outputRate,
                                              std::string& error) {
    DecodedClip decoded;
    if (!DecodeOgg(bytes, outputRate, decoded, error)) {
        return nullptr;
    }
    return Made(std::move(decoded.data), decoded.sourceRate, decoded.sourceFrames);
}

}  // namespace engine
