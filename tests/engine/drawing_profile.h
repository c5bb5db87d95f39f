// The start-up members of a scene profile, for a test's own profile that only draws frames: the
// test states the rules it is about (rowScale, shadeTexel) and takes the rest from here. It has
// no chunk form of shadeTexel, so the kernels shade its pixels one by one with its own rule.
#pragma once

#include <cstdint>
#include <numbers>

#include "engine/scene_profile.h"

struct DrawingProfile {
    static double sineArgument(int index) { return index * std::numbers::pi / 127; }
    static Rgb paletteEntry(uint8_t, const SineTable&) { return {}; }
    static int32_t floorTexel(uint8_t, uint8_t, const SineTable&, NoiseSource&) { return 0; }
    static int32_t ceilingTexel(uint8_t, uint8_t, const SineTable&, NoiseSource&) { return 0; }
    static constexpr uint16_t startHeading = 0;
    static constexpr int16_t startHorizon = 0;
    static constexpr int16_t startSpeed = 0;
    static constexpr bool restoreTextMode = true;
};
