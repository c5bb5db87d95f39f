// The frame's own 64000 texel offsets, recorded from the plain row setup: what every path and
// the floor are checked against before they are timed. (A copy of the texels at these offsets
// was once timed as a bound; read from a 128 KB array, it was slower than the shipped frame in
// every case, so it bounded nothing.)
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
