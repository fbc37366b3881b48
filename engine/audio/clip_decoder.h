#pragma once

#include <cstddef>
#include <filesystem>
#include <string>

#include "engine/audio/audio_clip.h"

namespace engine {

struct DecodedClip {
    ClipData data;       // converted: floats at the output rate, one or two channels
    int sourceRate = 0;  // as in the file
    size_t sourceFrames = 0;
};

// Reads a WAV file's bytes through SDL and converts them for the mixer. False with `error` set
// when they are not a WAV file, or in a format SDL cannot convert.
bool DecodeWav(const std::string& bytes, int outputRate, DecodedClip& out, std::string& error);

// Reads an OGG Vorbis file's bytes (stb_vorbis) and converts them for the mixer. False with
// `error` set when they are not an Ogg Vorbis stream, damaged before its first sound, or empty.
bool DecodeOgg(const std::string& bytes, int outputRate, DecodedClip& out, std::string& error);

// Converts interleaved float samples at `rate` to the mixer's form at `outputRate` (more than
// two channels are mixed down to two). Used by both decoders; SDL does the resampling.
bool ConvertClip(const float* samples, size_t frames, int channels, int rate, int outputRate,
                 DecodedClip& out, std::string& error);

}  // namespace engine
