#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "engine/audio/audio_clip.h"

namespace engine {

// One sound the mixer should play, as the main thread publishes it each frame.
struct Voice {
    uint64_t key = 0;    // which source
    uint32_t token = 0;  // a new token restarts the voice at startFrame
    std::shared_ptr<const ClipData> clip;
    double startFrame = 0;
    double step = 1;  // clip frames per output frame: pitch times the rate ratio
    float gainLeft = 1;
    float gainRight = 1;
    bool loop = false;
    bool paused = false;
};

// Everything the mixer should play now.
struct MixState {
    static constexpr size_t kMaxVoices = 64;
    std::array<Voice, kMaxVoices> voices;
    size_t count = 0;
    float masterVolume = 1;
};

// Mixes voices into interleaved stereo floats, keeping each voice's place between calls: the
// main thread says what plays, the mixer keeps time itself at the sample rate. Gain changes are
// ramped over one call so volume and pan moves do not click. Used on the audio thread (or
// directly by tests); allocates nothing.
class AudioMixer {
public:
    void Mix(const MixState& state, float* out, size_t frames);
    void Reset();

    // Where a voice is, in clip frames; false when the mixer does not know it (or it ended).
    bool Position(uint64_t key, double& frame) const;

private:
    struct Cursor {
        uint64_t key = 0;
        uint32_t token = 0;
        double position = 0;
        float gainLeft = 0;
        float gainRight = 0;
        bool finished = false;
    };
    void MixVoice(const Voice& v, Cursor& c, float master, float* out, size_t frames);

    std::array<Cursor, MixState::kMaxVoices> cursors_{};
    std::array<Cursor, MixState::kMaxVoices> next_{};
    size_t count_ = 0;
};

}  // namespace engine
