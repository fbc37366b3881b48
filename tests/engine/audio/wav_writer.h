/*
 * Writes interleaved float samples as a small WAV file for the loader tests: a 44-byte header,
 * then the data. Numbers go out in the host's byte order, so the files are right only on
 * little-endian machines, as WAV requires.
 */
#pragma once

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

namespace engine::testing {

// Writes a PCM WAV file: 16-bit integers (format 1) or 32-bit floats (format 3).
inline void WriteWav(const std::filesystem::path& file, const std::vector<float>& samples,
                     int channels, int rate, bool asFloat) {
    const uint16_t bits = asFloat ? 32 : 16;
    const uint16_t format = asFloat ? 3 : 1;
    const uint16_t align = static_cast<uint16_t>(channels * bits / 8);
    const auto dataSize = static_cast<uint32_t>(samples.size() * bits / 8);
    std::ofstream out(file, std::ios::binary);
    // The size written is that of the argument's type, so the casts below fix each header field's
    // width.
    auto put = [&](const auto& v) { out.write(reinterpret_cast<const char*>(&v), sizeof(v)); };
    out.write("RIFF", 4);
    // The 36 is the rest of the header after this field: 4 + 8 + 16 + 8 bytes.
    put(static_cast<uint32_t>(36 + dataSize));
    out.write("WAVEfmt ", 8);
    put(static_cast<uint32_t>(16));
    put(format);
    put(static_cast<uint16_t>(channels));
    put(static_cast<uint32_t>(rate));
    put(static_cast<uint32_t>(rate * align));
    put(align);
    put(bits);
    out.write("data", 4);
    put(dataSize);
    for (float s : samples) {
        if (asFloat) {
            put(s);
        } else {
            // Samples must lie within -1 to 1, as nothing is clamped; the fraction is cut off, so
            // 0.5 becomes 16383.
            put(static_cast<int16_t>(s * 32767.0f));
        }
    }
}

}  // namespace engine::testing
