// OGG Vorbis reading through stb_vorbis; the conversion for the mixer is the WAV decoder's.
#include <vector>

#include "engine/audio/clip_decoder.h"

#define STB_VORBIS_HEADER_ONLY
#include <stb_vorbis.h>

namespace engine {

namespace {

// Serves both a failed open and an error met while decoding; codes without a case of their own
// share the default text.
const char* Reason(int code) {
    switch (code) {
        case VORBIS_outofmem:
            return "out of memory";
        case VORBIS_feature_not_supported:
            return "uses a Vorbis feature this decoder lacks (floor 0)";
        case VORBIS_too_many_channels:
            return "too many channels";
        case VORBIS_unexpected_eof:
            return "the file ends too early";
        case VORBIS_invalid_setup:
        case VORBIS_invalid_stream:
            return "damaged Vorbis data";
        case VORBIS_missing_capture_pattern:
        case VORBIS_invalid_stream_structure_version:
        case VORBIS_invalid_first_page:
            return "not an Ogg stream";
        case VORBIS_ogg_skeleton_not_supported:
            return "an Ogg skeleton stream, not plain Vorbis";
        default:
            return "damaged Ogg pages";
    }
}

// Closes the decoder on every return path of DecodeOgg; v stays null when opening failed.
struct Closer {
    stb_vorbis* v = nullptr;
    ~Closer() {
        if (v != nullptr) {
            stb_vorbis_close(v);
        }
    }
};

}  // namespace

bool DecodeOgg(const std::string& bytes, int outputRate, DecodedClip& out, std::string& error) {
    if (bytes.empty()) {
        error = "empty file";
        return false;
    }
    int code = 0;
    Closer vorbis;
    // stb_vorbis reads from this memory as it decodes instead of copying it, so bytes must stay
    // unchanged until the decoder closes.
    vorbis.v = stb_vorbis_open_memory(reinterpret_cast<const unsigned char*>(bytes.data()),
                                      static_cast<int>(bytes.size()), &code, nullptr);
    if (vorbis.v == nullptr) {
        error = Reason(code);
        return false;
    }
    const stb_vorbis_info info = stb_vorbis_get_info(vorbis.v);
    // The channel count sizes the block and divides the sample count below, so zero must not get
    // through.
    if (info.channels <= 0 || info.sample_rate == 0) {
        error = "no channels or no rate";
        return false;
    }
    // Decoded block by block: the length the last page claims is not trusted for a buffer.
    std::vector<float> samples;
    std::vector<float> block(4096 * static_cast<size_t>(info.channels));
    for (;;) {
        // Takes the buffer size in floats but returns frames per channel: for stereo, 8192 floats
        // hold 4096 frames, so the copy below multiplies by the channels again.
        const int frames = stb_vorbis_get_samples_float_interleaved(
            vorbis.v, info.channels, block.data(), static_cast<int>(block.size()));
        if (frames <= 0) {
            break;
        }
        samples.insert(samples.end(), block.begin(),
                       block.begin() + static_cast<std::ptrdiff_t>(frames) * info.channels);
    }
    // The loop ends with no frames both at the end of the stream and on damage; only the stored
    // error tells them apart. On damage the frames decoded so far are dropped and out is left
    // untouched.
    code = stb_vorbis_get_error(vorbis.v);
    if (code != VORBIS__no_error && code != VORBIS_need_more_data) {
        error = std::string(Reason(code)) + " after " +
                std::to_string(samples.size() / static_cast<size_t>(info.channels)) + " frames";
        return false;
    }
    const size_t frames = samples.size() / static_cast<size_t>(info.channels);
    // A stream can have valid headers and still carry no sound.
    if (frames == 0) {
        error = "no samples";
        return false;
    }
    return ConvertClip(samples.data(), frames, info.channels, static_cast<int>(info.sample_rate),
                       outputRate, out, error);
}

}  // namespace engine
