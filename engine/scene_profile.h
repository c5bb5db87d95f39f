// What a program supplies to the engine: the constant record of the values and rules in which the
// three programs differ. A profile is a type whose rules are static functions, so the renderer,
// a template over it, inlines rowScale per row and shadeTexel per pixel with no indirect call.
//
// Members, in their design order:
//   sineArgument(i)                         table index -> angle in radians (start-up only)
//   paletteEntry(x, sine)                   palette index -> red, green, blue, each 0..63
//   floorTexel(x, y, sine, noise)           column 0..255, row 0..127 -> texel (low 8 bits kept)
//   ceilingTexel(x, y, sine, noise)         as above, for the ceiling plane
//   rowScale(depth, ceilingRow, frame, sine) the row's signed 16-bit distance factor
//   shadeTexel(texel, depth)                fetched texel -> stored palette index
//   startHeading, startHorizon, startSpeed  the starting camera
//   afterSteering(camera, block)            optional: runs after each steering step
//   shadeTexels(texels, depth)              optional: shadeTexel of a whole chunk, in place
//   restoreTextMode                         whether the display returns to text mode at the end
#pragma once

#include <concepts>
#include <cstdint>

#include "engine/camera.h"
#include "engine/noise_source.h"
#include "engine/sine_table.h"
#include "engine/texel_vector.h"
#include "engine/texture_block.h"
#include "platform/platform.h"

template <typename P>
concept SceneProfile = requires(int index, uint8_t x, uint8_t y, const SineTable& sine,
                                NoiseSource& noise, int16_t depth, bool ceilingRow, uint16_t frame,
                                uint8_t texel) {
    { P::sineArgument(index) } -> std::same_as<double>;
    { P::paletteEntry(x, sine) } -> std::same_as<Rgb>;
    { P::floorTexel(x, y, sine, noise) } -> std::same_as<int32_t>;
    { P::ceilingTexel(x, y, sine, noise) } -> std::same_as<int32_t>;
    { P::rowScale(depth, ceilingRow, frame, sine) } -> std::same_as<int16_t>;
    { P::shadeTexel(texel, depth) } -> std::same_as<uint8_t>;
    { P::startHeading } -> std::convertible_to<uint16_t>;
    { P::startHorizon } -> std::convertible_to<int16_t>;
    { P::startSpeed } -> std::convertible_to<int16_t>;
    { P::restoreTextMode } -> std::convertible_to<bool>;
};

template <typename P>
concept HasAfterSteering = requires(Camera& camera, const TextureBlock& block) {
    P::afterSteering(camera, block);
};

// The vector form of shadeTexel: every lane of the chunk, shaded in place, must equal what
// shadeTexel gives for that lane's texel at the same depth. The chunk is taken by reference so
// that a 32-byte vector never crosses a call boundary of code built without AVX. A profile
// without it is shaded pixel by pixel.
template <typename P>
concept HasShadeTexels = requires(TexelVector16& chunk16, TexelVector32& chunk32, int16_t depth) {
    P::shadeTexels(chunk16, depth);
    P::shadeTexels(chunk32, depth);
};
