// The random part of the textures: a linear congruential generator with a fixed starting seed, so
// every run of a program builds exactly the same textures.
#pragma once

#include <cstdint>

struct NoiseSource {
    uint32_t seed = 0;  // never seeded from a clock or any other outside source
};

// Advances the seed once, then returns the high 16 bits of the 48-bit product seed x n: a value
// in 0..n - 1 (0 for n 0 and 1, which still advance the seed).
inline uint16_t randomBelow(NoiseSource& noise, uint16_t n) {
    noise.seed = noise.seed * 134775813u + 1u;  // mod 2^32 through unsigned wrap
    return static_cast<uint16_t>((static_cast<uint64_t>(noise.seed) * n) >> 32);
}
