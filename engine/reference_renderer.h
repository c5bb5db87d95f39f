// The renderer in its plainest form, one pixel at a time exactly as the row setup defines it: the
// frame every render path must match byte for byte. Tests hold the paths to it and benchmarks
// measure against it; no program draws with it.
#pragma once

#include <cstdint>

#include "engine/plane_renderer.h"

template <SceneProfile P>
HeadingPair renderReferenceFrame(const Camera& camera, const SineTable& sine,
                                 const TextureBlock& block, uint8_t* frameBuffer) {
    const HeadingPair heading = headingPairOf(camera, sine);
    uint8_t* out = frameBuffer;
    for (int row = 0; row < screenHeight; ++row) {
        const RowSetup setup = rowSetup<P>(camera, sine, heading, row);
        const uint8_t* plane = setup.ceilingRow ? block.ceilingPlane() : block.floorPlane();
        uint16_t texU = setup.texU;
        uint16_t texV = setup.texV;
        for (int column = 0; column < screenWidth; ++column) {
            *out++ = P::shadeTexel(texelAt(plane, texU, texV), setup.depth);
            texU = static_cast<uint16_t>(texU + static_cast<uint16_t>(setup.stepU));
            texV = static_cast<uint16_t>(texV + static_cast<uint16_t>(setup.stepV));
        }
    }
    return heading;
}
