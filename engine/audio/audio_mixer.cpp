/*
 * Adds up the published voices into one stereo buffer. Each Mix call first pairs every voice with
 * its cursor from the call before, by key and token, then lets MixVoice resample the clip from
 * that cursor and move it on. Cursors are built in next_ and swapped into cursors_ at the end, so
 * a voice missing from the state loses its place. Position looks only at the cursors of the last
 * finished Mix.
 */
#include "engine/audio/audio_mixer.h"

#include <algorithm>
#include <cmath>

namespace engine {

void AudioMixer::Reset() {
    count_ = 0;
}

bool AudioMixer::Position(uint64_t key, double& frame) const {
    for (size_t i = 0; i < count_; ++i) {
        if (cursors_[i].key == key && !cursors_[i].finished) {
            frame = cursors_[i].position;
            return true;
        }
    }
    return false;
}

void AudioMixer::Mix(const MixState& state, float* out, size_t frames) {
    std::fill(out, out + frames * 2, 0.0f);
    // Carry every voice's cursor over from the last call; voices are mostly in the same order,
    // so the search starts where the last one matched.
    const size_t count = std::min(state.count, MixState::kMaxVoices);
    size_t hint = 0;
    for (size_t i = 0; i < count; ++i) {
        const Voice& v = state.voices[i];
        Cursor c;
        bool found = false;
        for (size_t k = 0; k < count_ && !found; ++k) {
            // Wraps around, so every old cursor is tried once: with 4 cursors and a match at 2,
            // the next search goes 3, 0, 1, 2. An empty set skips the loop and its modulo by zero.
            const size_t j = (hint + k) % count_;
            if (cursors_[j].key == v.key) {
                c = cursors_[j];
                hint = j + 1;
                found = true;
            }
        }
        // The same key with another token is a restart, which also clears `finished`; without a
        // new token an ended voice stays ended.
        if (!found || c.token != v.token) {
            c = Cursor{};
            c.key = v.key;
            c.token = v.token;
            c.position = v.startFrame;
            // A new voice starts at its gain; only changes of a playing one are ramped.
            c.gainLeft = v.gainLeft * state.masterVolume;
            c.gainRight = v.gainRight * state.masterVolume;
        }
        next_[i] = c;
    }
    for (size_t i = 0; i < count; ++i) {
        MixVoice(state.voices[i], next_[i], state.masterVolume, out, frames);
    }
    std::swap(cursors_, next_);
    count_ = count;
    // Clamped only after all voices are summed, so that loud voices of opposite sign can still
    // cancel: 0.8 + 0.7 - 0.6 gives 0.9.
    for (size_t i = 0; i < frames * 2; ++i) {
        out[i] = std::clamp(out[i], -1.0f, 1.0f);
    }
}

void AudioMixer::MixVoice(const Voice& v, Cursor& c, float master, float* out, size_t frames) {
    const float targetLeft = v.gainLeft * master;
    const float targetRight = v.gainRight * master;
    const ClipData* clip = v.clip.get();
    // Nothing is heard here, so gains jump to their targets without a ramp, and a paused voice
    // keeps its position for later.
    if (v.paused || c.finished || clip == nullptr || clip->frames == 0 || frames == 0) {
        c.gainLeft = targetLeft;
        c.gainRight = targetRight;
        if (clip == nullptr || clip->frames == 0) {
            c.finished = true;
        }
        return;
    }
    const size_t length = clip->frames;
    const float* samples = clip->samples.data();
    const bool stereo = clip->channels == 2;
    const double step = std::max(0.0, v.step);
    // Gain change per frame: from 0.2 to 1.0 over 4 frames it is 0.2, and the first frame already
    // plays at 0.4.
    const float rampLeft = (targetLeft - c.gainLeft) / static_cast<float>(frames);
    const float rampRight = (targetRight - c.gainRight) / static_cast<float>(frames);
    float gl = c.gainLeft;
    float gr = c.gainRight;
    double p = c.position;
    for (size_t f = 0; f < frames; ++f) {
        gl += rampLeft;
        gr += rampRight;
        // Checked before reading, so i0 is always a valid frame. A clip that ends exactly with the
        // buffer is marked finished only in the next call.
        if (p >= static_cast<double>(length)) {
            if (!v.loop) {
                c.finished = true;
                break;
            }
            // Keeps the fraction, so loops stay in time: 100.5 in a clip of 100 frames becomes
            // 0.5. It also copes with a step longer than the clip.
            p = std::fmod(p, static_cast<double>(length));
        }
        const auto i0 = static_cast<size_t>(p);
        // Weight of the next frame: at position 2.25 the output is three quarters of frame 2 and
        // one quarter of frame 3.
        const auto frac = static_cast<float>(p - static_cast<double>(i0));
        // The frame after the last one is the first again for a loop, silence otherwise.
        const size_t i1 = i0 + 1 < length ? i0 + 1 : (v.loop ? 0 : length);
        float left;
        float right;
        if (stereo) {
            const float l0 = samples[i0 * 2];
            const float r0 = samples[i0 * 2 + 1];
            const float l1 = i1 < length ? samples[i1 * 2] : 0.0f;
            const float r1 = i1 < length ? samples[i1 * 2 + 1] : 0.0f;
            left = l0 + (l1 - l0) * frac;
            right = r0 + (r1 - r0) * frac;
        } else {
            const float s0 = samples[i0];
            const float s1 = i1 < length ? samples[i1] : 0.0f;
            left = right = s0 + (s1 - s0) * frac;
        }
        out[f * 2] += left * gl;
        out[f * 2 + 1] += right * gr;
        p += step;
    }
    c.position = p;
    // Set exactly rather than from gl and gr, so rounding in the ramp does not carry into the next
    // call.
    c.gainLeft = targetLeft;
    c.gainRight = targetRight;
}

}  // namespace engine
