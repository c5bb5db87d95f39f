// plasmafly: a palette of three sine waves, a soft sine swell with fine noise on the floor, the
// interfering waves of checkerfly's ceiling at a smaller amplitude, and no shading.
#pragma once

#include <cstdint>
#include <numbers>

#include "engine/scene_profile.h"
#include "scenes/plasmafly/palette_wave.h"

struct PlasmaflyScene {
    static constexpr double sineArgument(int index) { return index * std::numbers::pi / 127; }

    static Rgb paletteEntry(uint8_t x, const SineTable& sine) {
        return {paletteWave(sine, 2, x), paletteWave(sine, 5, x), paletteWave(sine, 4, x)};
    }

    // The noise draw comes before the sine terms. The smooth part is one broad swell, 84..102;
    // with the noise the texel lies in 84..104.
    static int32_t floorTexel(uint8_t x, uint8_t y, const SineTable& sine, NoiseSource& noise) {
        const int32_t grain = randomBelow(noise, 3);
        return grain + (sinAt(sine, x) + sinAt(sine, y)) / 20 + 90;
    }

    static int32_t ceilingTexel(uint8_t x, uint8_t y, const SineTable& sine, NoiseSource&) {
        return (sinAt(sine, 2 * y) + sinAt(sine, 6 * x + 2 * y) / 2 + sinAt(sine, 2 * x)) / 25 + 85;
    }

    static int16_t rowScale(int16_t depth, bool, uint16_t, const SineTable&) {
        return static_cast<int16_t>(15000 / depth);
    }

    static uint8_t shadeTexel(uint8_t texel, int16_t) { return texel; }
    // The same rule for a chunk of one row: every texel as it is. Stated, so that the row
    // kernels may take a chunk's texels together (a chunk without it is shaded texel by texel).
    template <typename Texels>
    static void shadeTexels(Texels&, int16_t) {}

    static constexpr uint16_t startHeading = 150;
    static constexpr int16_t startHorizon = -50;
    static constexpr int16_t startSpeed = -9;
    static constexpr bool restoreTextMode = true;
};

static_assert(SceneProfile<PlasmaflyScene>);
