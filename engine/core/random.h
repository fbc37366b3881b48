#pragma once

#include <cstdint>

namespace engine {

// The seedable random source of the whole run (xoshiro128**). Its sequence is fixed by the seed
// on every platform, so a seeded headless run replays exactly.
class Random {
public:
    static void InitState(uint64_t seed);
    // Uniform in [0, 1].
    static float Value();
    // Uniform in [min, max] for floats.
    static float Range(float min, float max);
    // Uniform in [min, max) for integers; min when max <= min.
    static int Range(int min, int max);
    static uint32_t NextUInt();

private:
    static inline uint32_t s_[4] = {0x9E3779B9u, 0x243F6A88u, 0xB7E15162u, 0x3C6EF372u};
};

}  // namespace engine
