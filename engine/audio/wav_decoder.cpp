// SDL backend file: WAV reading and sample-format and rate conversion.
#include "engine/audio/wav_decoder.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace engine {

namespace {

// Owns the bytes SDL allocates for the file, so every return path of DecodeWav frees them; it
// stays null when loading fails.
struct WavBuffer {
    Uint8* bytes = nullptr;
    ~WavBuffer() {
        if (bytes != nullptr) {
            SDL_FreeWAV(bytes);
        }
    }
};

}  // namespace

bool DecodeWav(const std::filesystem::path& file, int outputRate, DecodedWav& out,
               std::string& error) {
    SDL_AudioSpec wavFormat{};
    WavBuffer wav;
    Uint32 length = 0;
    if (SDL_LoadWAV(file.string().c_str(), &wavFormat, &wav.bytes, &length) == nullptr) {
        error = SDL_GetError();
        return false;
    }
    // Bytes of one frame in the file: 16-bit stereo gives 16 / 8 * 2 = 4. The check below also
    // rules out zero channels, which are divided by later.
    const int frameBytes = (SDL_AUDIO_BITSIZE(wavFormat.format) / 8) * wavFormat.channels;
    if (frameBytes <= 0 || wavFormat.freq <= 0) {
        error = "no samples";
        return false;
    }
    // Mono stays mono, and anything above two channels is converted to stereo.
    const int channels = wavFormat.channels > 2 ? 2 : wavFormat.channels;
    // One conversion of the whole clip: format, channels and rate together. (Streaming it in
    // blocks through SDL_AudioStream drops frames at each block when resampling.)
    SDL_AudioCVT cvt;
    const int needed = SDL_BuildAudioCVT(&cvt, wavFormat.format, wavFormat.channels, wavFormat.freq,
                                         AUDIO_F32SYS, static_cast<Uint8>(channels), outputRate);
    if (needed < 0) {
        error = SDL_GetError();
        return false;
    }
    // SDL converts in place and the data may grow on the way, so the buffer is len_mult times the
    // source length.
    std::vector<Uint8> buffer(static_cast<size_t>(length) * static_cast<size_t>(cvt.len_mult));
    std::copy(wav.bytes, wav.bytes + length, buffer.begin());
    cvt.buf = buffer.data();
    cvt.len = static_cast<int>(length);
    // When needed is 0 no conversion runs, and this makes the length read below that of the
    // untouched source.
    cvt.len_cvt = cvt.len;
    if (needed == 1 && SDL_ConvertAudio(&cvt) != 0) {
        error = SDL_GetError();
        return false;
    }
    // The output is written only from here on, so a failed decode leaves it as it was.
    std::vector<float>& samples = out.data.samples;
    samples.resize(static_cast<size_t>(cvt.len_cvt) / sizeof(float));
    std::memcpy(samples.data(), buffer.data(), samples.size() * sizeof(float));
    out.data.channels = channels;
    out.data.rate = outputRate;
    out.data.frames = samples.size() / static_cast<size_t>(channels);
    // Drops an incomplete last frame: 7 stereo samples make 3 frames, and 6 samples are kept.
    samples.resize(out.data.frames * static_cast<size_t>(channels));
    out.sourceRate = wavFormat.freq;
    // Counted from the unconverted length, so it matches sourceRate rather than the output rate.
    out.sourceFrames = length / static_cast<Uint32>(frameBytes);
    return true;
}

}  // namespace engine
