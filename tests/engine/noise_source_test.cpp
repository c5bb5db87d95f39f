/*
 * Pins the noise generator's seeds and draws to fixed sequences, each run starting from a fresh
 * NoiseSource, so that a change to the seed update, the scaling or the number of updates per draw
 * shows up.
 */
#include "engine/noise_source.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(NoiseSource, SeedsAdvanceBeforeTheProduct) {
    NoiseSource noise;
    // Each seed is the previous one times 134775813 plus 1, modulo 2^32, starting from 0.
    const uint32_t seeds[] = {1u, 134775814u, 3698175007u, 870078620u};
    for (uint32_t expected : seeds) {
        randomBelow(noise, 64);
        EXPECT_EQ(noise.seed, expected);
    }
}

TEST(NoiseSource, DrawSequencesFromTheStart) {
    struct Case {
        uint16_t n;
        std::vector<uint16_t> draws;
    };
    // The draws fit the advanced seed times n, shifted right by 32 bits: 134775814 * 64 gives 2.
    // For n 0 or 1 the result is 0.
    const Case cases[] = {
        {64, {0, 2, 55, 12, 17, 42, 20, 10}},
        {3, {0, 0, 2, 0, 0, 2, 0, 0}},
        {1, {0, 0, 0, 0}},
        {0, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        NoiseSource noise;
        for (size_t i = 0; i < c.draws.size(); ++i) {
            EXPECT_EQ(randomBelow(noise, c.n), c.draws[i]) << "n " << c.n << ", draw " << i;
            if (i == 3) {
                // Every draw advances the seed once, n 0 and 1 included.
                EXPECT_EQ(noise.seed, 870078620u) << "n " << c.n;
            }
        }
    }
}

TEST(NoiseSource, SeedAfter32768DrawsWhateverTheCounts) {
    for (uint16_t n : {uint16_t{0}, uint16_t{3}, uint16_t{64}, uint16_t{65535}}) {
        NoiseSource noise;
        for (int i = 0; i < 32768; ++i) {
            const uint16_t value = randomBelow(noise, n);
            ASSERT_TRUE(n == 0 ? value == 0 : value < n);
        }
        EXPECT_EQ(noise.seed, 0x3BCF8000u) << "n " << n;
    }
}

}  // namespace
