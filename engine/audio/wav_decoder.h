#pragma once

#include <filesystem>
#include <string>

#include "engine/audio/audio_clip.h"

namespace engine {

struct DecodedWav {
    ClipData data;       // converted: floats at the output rate, one or two channels
    int sourceRate = 0;  // as in the file
    size_t sourceFrames = 0;
};

// Reads a WAV file through SDL and converts it for the mixer. False with `error` set when the
// file is missing, not a WAV file, or in a format SDL cannot convert.
bool DecodeWav(const std::filesystem::path& file, int outputRate, DecodedWav& out,
               std::string& error);

}  // namespace engine
