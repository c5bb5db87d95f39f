// mazewalk: a chequer of 16 x 16-texel paths with wall regions standing in it, a ceiling of
// crossed sine waves mapped in the floor's own orientation, a floor height that bobs with the
// frame counter, a speed that reverses at walls, and the display left in graphics mode at exit.
#pragma once

#include <cstdint>

#include "engine/scene_profile.h"
#include "scenes/plasmafly/palette_wave.h"

struct MazewalkScene {
    // One period spans 2 pi x 40.4, about 253.84 entries.
    static constexpr double sineArgument(int index) { return index / 40.4; }

    static Rgb paletteEntry(uint8_t x, const SineTable& sine) {
        return {paletteWave(sine, 5, x), paletteWave(sine, 3, x), paletteWave(sine, 2, x)};
    }

    // The negated sum of a wave across and a wave down the plane, -254..254.
    static int32_t height(uint8_t x, uint8_t y, const SineTable& sine) {
        return -sinAt(sine, 2 * x) - sinAt(sine, 2 * y);
    }

    // Paths are 0 and 4 in the chequer; where the height passes 140 stands a wall of 1..21.
    static int32_t floorTexel(uint8_t x, uint8_t y, const SineTable& sine, NoiseSource&) {
        const int32_t h = height(x, y, sine);
        if (h > 140) {
            return (h - sinAt(sine, y)) >> 3;  // at least 14, so a plain division by 8
        }
        return ((x ^ y) & 16) >> 2;
    }

    // Bits 5..12 of the height word: floor(h / 32) mod 256, so 0..7 or 248..255.
    static int32_t ceilingTexel(uint8_t x, uint8_t y, const SineTable& sine, NoiseSource&) {
        return static_cast<int16_t>(height(x, y, sine)) >> 5;
    }

    // K div (2 x depth), the doubling wrapping as a 16-bit word. The ceiling's K is negative,
    // so its scale is positive and it maps like the floor; the floor's K bobs with the frame.
    //
    // The one depth whose doubled word is 0 is -32768, a ceiling row only reachable by driving
    // the horizon to -32767. That row gets scale 0: what 15360 div 32768, the rule's value
    // without the wrap, gives. It shows the ceiling texel at its origin across the row.
    static int16_t rowScale(int16_t depth, bool ceilingRow, uint16_t frame, const SineTable& sine) {
        const int32_t numerator = ceilingRow ? -30720 : 26624 + 32 * sinAt(sine, frame);
        const auto divisor = static_cast<int16_t>(2 * depth);
        if (divisor == 0) {
            return 0;
        }
        return static_cast<int16_t>(numerator / divisor);  // magnitude at most 15360
    }

    // Bits 3..10 of the depth: an arithmetic shift is floor(depth / 8), also on ceiling rows.
    static uint8_t shadeTexel(uint8_t texel, int16_t depth) {
        return static_cast<uint8_t>(texel + (depth >> 3) - 20);
    }

    // The same rule for a chunk of one row: one wrapping byte addition, the row's shift.
    template <typename Texels>
    static void shadeTexels(Texels& texels, int16_t depth) {
        texels += static_cast<uint8_t>((depth >> 3) - 20);
    }

    // The wall bounce: probe the floor texel beside the camera and reverse the speed on a wall
    // (above 4). The offset lies in 1..32768; 32768 is the ceiling's first texel, which is 0.
    static void afterSteering(Camera& camera, const TextureBlock& block) {
        const auto offset =
            static_cast<uint16_t>(0x8000 - (camera.posX & 0x7F00) - (camera.posY >> 8));
        const uint8_t probe = block.bytes[offset];
        if (probe > 4) {
            camera.speed = static_cast<int16_t>(-camera.speed);  // -32768 stays -32768
        }
    }

    static constexpr uint16_t startHeading = 88;
    static constexpr int16_t startHorizon = -88;
    static constexpr int16_t startSpeed = -5;
    static constexpr bool restoreTextMode = false;
};

static_assert(SceneProfile<MazewalkScene>);
static_assert(HasAfterSteering<MazewalkScene>);
static_assert(HasShadeTexels<MazewalkScene>);
