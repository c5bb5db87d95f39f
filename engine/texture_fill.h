// Programs the palette and fills both texture planes in one column-major pass. The order fixes
// the noise pattern: draw k lands in column k div 128, row k mod 128, and any other order
// (rows outermost, ceiling before floor) builds different textures.
#pragma once

#include "engine/scene_profile.h"
#include "platform/platform.h"

template <SceneProfile P>
void fillTextureBlock(TextureBlock& block, const SineTable& sine, NoiseSource& noise,
                      Platform& platform) {
    uint8_t* floorPlane = block.floorPlane();
    uint8_t* ceilingPlane = block.ceilingPlane();
    for (int column = 0; column < 256; ++column) {
        const auto x = static_cast<uint8_t>(column);
        // Programming entry x once before its column's first texel pair has the same effect as
        // programming it before every pair: it holds its colour from the start of column x on.
        const Rgb colour = P::paletteEntry(x, sine);
        platform.setDacEntry(x, colour.red, colour.green, colour.blue);
        for (int row = 0; row < 128; ++row) {
            const auto y = static_cast<uint8_t>(row);
            const int offset = row * 256 + column;
            // Floor before ceiling: only the floor rules draw noise, but the order is the rule.
            floorPlane[offset] = static_cast<uint8_t>(P::floorTexel(x, y, sine, noise));
            ceilingPlane[offset] = static_cast<uint8_t>(P::ceilingTexel(x, y, sine, noise));
        }
    }
}
