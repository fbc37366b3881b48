// SDL backend file: WAV reading and sample-format and rate conversion.
#include "engine/audio/clip_decoder.h"

#include <SDL.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace engine {

namespace {

// Frees the samples SDL allocated on every return path of DecodeWav; bytes stays null until a load
// succeeds.
struct WavBuffer {
    Uint8* bytes = nullptr;
    ~WavBuffer() {
        if (bytes != nullptr) {
            SDL_FreeWAV(bytes);
        }
    }
};

}  // namespace

namespace {

// One conversion of the whole clip: format, channels and rate together. (Streaming it in blocks
// through SDL_AudioStream drops frames at each block when resampling.)
bool Convert(SDL_AudioFormat format, int sourceChannels, int rate, const Uint8* bytes,
             size_t length, int outputRate, DecodedClip& out, std::string& error) {
    const int channels = sourceChannels > 2 ? 2 : sourceChannels;
    SDL_AudioCVT cvt;
    // Negative means SDL cannot convert, 0 that the data already has the wanted form, 1 that
    // SDL_ConvertAudio must run.
    const int needed = SDL_BuildAudioCVT(&cvt, format, static_cast<Uint8>(sourceChannels), rate,
                                         AUDIO_F32SYS, static_cast<Uint8>(channels), outputRate);
    if (needed < 0) {
        error = SDL_GetError();
        return false;
    }
    // SDL converts in place, so the buffer needs room for the largest intermediate size, len_mult
    // times the input.
    std::vector<Uint8> buffer(length * static_cast<size_t>(cvt.len_mult));
    std::copy(bytes, bytes + length, buffer.begin());
    cvt.buf = buffer.data();
    cvt.len = static_cast<int>(length);
    // SDL_ConvertAudio sets len_cvt itself; this value serves the case where no conversion is
    // needed and the input is the result.
    cvt.len_cvt = cvt.len;
    if (needed == 1 && SDL_ConvertAudio(&cvt) != 0) {
        error = SDL_GetError();
        return false;
    }
    std::vector<float>& samples = out.data.samples;
    samples.resize(static_cast<size_t>(cvt.len_cvt) / sizeof(float));
    std::memcpy(samples.data(), buffer.data(), samples.size() * sizeof(float));
    out.data.channels = channels;
    out.data.rate = outputRate;
    out.data.frames = samples.size() / static_cast<size_t>(channels);
    // Drops a trailing partial frame: 7 stereo floats make 3 frames, so 6 are kept.
    samples.resize(out.data.frames * static_cast<size_t>(channels));
    out.sourceRate = rate;
    return true;
}

}  // namespace

bool ConvertClip(const float* samples, size_t frames, int channels, int rate, int outputRate,
                 DecodedClip& out, std::string& error) {
    // More than 255 channels would not fit the Uint8 that SDL takes.
    if (channels <= 0 || channels > 255 || rate <= 0 || frames == 0) {
        error = "no samples";
        return false;
    }
    const size_t length = frames * static_cast<size_t>(channels) * sizeof(float);
    // SDL counts bytes in ints and the data can grow while converting, so input stops at 268435455
    // bytes, about 11.6 minutes of stereo at 48000 Hz.
    if (length > static_cast<size_t>(INT32_MAX) / 8) {
        error = "too long to convert at once";
        return false;
    }
    if (!Convert(AUDIO_F32SYS, channels, rate, reinterpret_cast<const Uint8*>(samples), length,
                 outputRate, out, error)) {
        return false;
    }
    out.sourceFrames = frames;
    return true;
}

bool DecodeWav(const std::string& bytes, int outputRate, DecodedClip& out, std::string& error) {
    SDL_AudioSpec wavFormat{};
    WavBuffer wav;
    Uint32 length = 0;
    SDL_RWops* stream = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    // The argument 1 makes SDL close the stream, also when loading fails, so it is not freed here.
    if (stream == nullptr ||
        SDL_LoadWAV_RW(stream, 1, &wavFormat, &wav.bytes, &length) == nullptr) {
        error = SDL_GetError();
        return false;
    }
    // 16-bit stereo gives 2 * 2 = 4 bytes per frame. Zero is refused because it divides the length
    // below.
    const int frameBytes = (SDL_AUDIO_BITSIZE(wavFormat.format) / 8) * wavFormat.channels;
    if (frameBytes <= 0 || wavFormat.freq <= 0) {
        error = "no samples";
        return false;
    }
    if (!Convert(wavFormat.format, wavFormat.channels, wavFormat.freq, wav.bytes, length,
                 outputRate, out, error)) {
        return false;
    }
    // Counted from the file's own bytes, before resampling: 176400 bytes at 4 per frame are 44100
    // frames.
    out.sourceFrames = length / static_cast<Uint32>(frameBytes);
    return true;
}

}  // namespace engine
