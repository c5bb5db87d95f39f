// checkerfly: a noisy checkerboard floor and a ceiling of interfering sine waves, seen through a
// blue ramp and shaded by row depth, so the floor fades to black near the viewer and the ceiling
// brightens toward the top of the screen.
#pragma once

#include <cstdint>
#include <numbers>

#include "engine/scene_profile.h"

struct CheckerflyScene {
    // The product first, then the quotient: one sine period spans entries 0..254.
    static constexpr double sineArgument(int index) { return index * std::numbers::pi / 127; }

    // Pure blue of level x shr 2: four consecutive entries to each of the 64 levels.
    static Rgb paletteEntry(uint8_t x, const SineTable&) {
        return {0, 0, static_cast<uint8_t>(x >> 2)};
    }

    // 64 x 64-texel squares in two noisy brightness bands: 192..255 where bit 6 of x and y
    // agree, 128..191 where they differ. One noise draw per texel.
    static int32_t floorTexel(uint8_t x, uint8_t y, const SineTable&, NoiseSource& noise) {
        return 255 - randomBelow(noise, 64) - ((x ^ y) & 64);
    }

    // Three signed samples, the middle one halved toward zero: 150..210 over the plane.
    static int32_t ceilingTexel(uint8_t x, uint8_t y, const SineTable& sine, NoiseSource&) {
        return (sinAt(sine, 2 * y) + sinAt(sine, 6 * x + 2 * y) / 2 + sinAt(sine, 2 * x)) / 10 +
               180;
    }

    // Perspective of a flat plane. The depth is never 0; ceiling rows get a negative scale and
    // so show the ceiling through the point reflection of the floor mapping.
    static int16_t rowScale(int16_t depth, bool, uint16_t, const SineTable&) {
        return static_cast<int16_t>(15000 / depth);
    }

    // Texel darkened by the floor depth, brightened by the ceiling height, limited to 0..255.
    // Formed in 32 bits: texel - depth needs more than 16. A floor row (depth above 0) can only
    // pass the lower limit and a ceiling row only the upper one; saying so lets the renderer's
    // row loop, which knows the depth's sign, keep one comparison per pixel.
    static uint8_t shadeTexel(uint8_t texel, int16_t depth) {
        const int32_t shaded = texel - depth;
        if (depth > 0) {
            return static_cast<uint8_t>(shaded < 0 ? 0 : shaded);
        }
        return static_cast<uint8_t>(shaded > 255 ? 255 : shaded);
    }

    // The same rule for a chunk of one row: on a floor row a subtraction of the depth that stops
    // at 0, on a ceiling row an addition of the height that stops at 255. A depth beyond 255
    // either way leaves every texel at the limit, as 255 does.
    template <typename Texels>
    static void shadeTexels(Texels& texels, int16_t depth) {
        if (depth > 0) {
            const uint8_t darken = depth > 255 ? uint8_t{255} : static_cast<uint8_t>(depth);
            texels = (texels - darken) & __builtin_convertvector(texels >= darken, Texels);
            return;
        }
        const int32_t height = -int32_t{depth};
        const uint8_t brighten = height > 255 ? uint8_t{255} : static_cast<uint8_t>(height);
        const Texels sum = texels + brighten;
        texels = sum | __builtin_convertvector(sum < texels, Texels);  // wrapped lanes become 255
    }

    static constexpr uint16_t startHeading = 150;
    static constexpr int16_t startHorizon = -50;
    static constexpr int16_t startSpeed = -9;
    static constexpr bool restoreTextMode = true;
};

static_assert(SceneProfile<CheckerflyScene>);
static_assert(HasShadeTexels<CheckerflyScene>);
