// The bound a renderer is measured against: the frame's own 64000 texel fetches and 64000 stores
// and nothing else. The offsets are recorded once from the plain row setup, so the bound touches
// the texture block in exactly the pattern the renderer does.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/plane_renderer.h"

// Offsets into the whole texture block, the ceiling plane's starting at 32768, in pixel order.
template <SceneProfile P>
std::vector<uint16_t> recordTexelOffsets(const Camera& camera, const SineTable& sine) {
    std::vector<uint16_t> offsets;
    offsets.reserve(frameBufferSize);
    const HeadingPair heading = headingPairOf(camera, sine);
    for (int row = 0; row < screenHeight; ++row) {
        const RowSetup setup = rowSetup<P>(camera, sine, heading, row);
        const uint32_t planeStart = setup.ceilingRow ? TextureBlock::planeSize : 0;
        uint16_t texU = setup.texU;
        uint16_t texV = setup.texV;
        for (int column = 0; column < screenWidth; ++column) {
            offsets.push_back(static_cast<uint16_t>(planeStart + texelOffset(texU, texV)));
            texU = static_cast<uint16_t>(texU + static_cast<uint16_t>(setup.stepU));
            texV = static_cast<uint16_t>(texV + static_cast<uint16_t>(setup.stepV));
        }
    }
    return offsets;
}

// One byte load at each recorded offset and one byte store per pixel. Kept out of line so that
// it is measured as the loop it is, and aligned so that the loop, a few instructions, never
// straddles a 64-byte block of code: straddling one makes it take 2.0 cycles a pixel, not 1.2,
// for reasons that have nothing to do with the frame.
[[gnu::noinline, gnu::aligned(64)]] inline void copyTexelsAtOffsets(const uint16_t* offsets,
                                                                    const TextureBlock& block,
                                                                    uint8_t* frame) {
    for (int pixel = 0; pixel < frameBufferSize; ++pixel) {
        frame[pixel] = block.bytes[offsets[pixel]];
    }
}
