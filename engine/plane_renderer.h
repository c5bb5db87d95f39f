// Draws one complete frame: the floor plane below the horizon and the ceiling plane above it, in
// perspective. Each row gets a distance factor, a start point and a constant per-pixel step once;
// the pixel loop is then one fetch, one shade, one store and two 16-bit additions.
//
// Every per-row quantity is a 16-bit two's-complement word. Only 16 bits of the start point and
// steps matter to a fetch, so their products may be formed wider and reduced at the end; the
// step quotients are the exception, formed from full 32-bit products before the division.
//
// The pixel loop below is the portable path. x86-64 builds also carry vector kernels
// (plane_rows_x86.h) and draw with the widest the processor runs, as the SIMD128 WebAssembly
// module does with its own (plane_rows_wasm.h); the 16-bit real-mode build draws with its own
// kernel (plane_rows_real_mode.h). Every path draws the same bytes.
#pragma once

#include <cstdint>

#include "engine/plane_rows_real_mode.h"
#include "engine/plane_rows_wasm.h"
#include "engine/plane_rows_x86.h"
#include "engine/render_path.h"
#include "engine/scene_profile.h"
#include "platform/platform.h"

struct RowSetup {
    int16_t depth = 0;  // after the ceiling adjustment: never 0
    bool ceilingRow = false;
    int16_t scale = 0;
    int16_t stepU = 0;
    int16_t stepV = 0;
    uint16_t texU = 0;  // 8.8 fixed point, at column 0
    uint16_t texV = 0;
};

inline HeadingPair headingPairOf(const Camera& camera, const SineTable& sine) {
    return {sinAt(sine, camera.heading), sinAt(sine, camera.heading + 64)};
}

// The depth of a screen row and whether it shows the ceiling, before any rule is asked.
inline RowSetup rowDepth(const Camera& camera, int row) {
    RowSetup setup;
    const auto depth = static_cast<int16_t>(camera.horizon + row);  // wraps past 32767
    if (depth > 0) {
        setup.depth = depth;
    } else {
        // The row at the horizon gets depth -1, so a scale rule never sees depth 0. The one
        // depth this wraps is -32768, which reaches the rule as 32767.
        setup.depth = static_cast<int16_t>(depth - 1);
        setup.ceilingRow = true;
    }
    return setup;
}

// Steps and start point of a row from its scale. Floor rows are measured from the camera's own
// place (-posY, -posX); ceiling rows from (0, -frame x 128), so the ceiling drifts half a texel
// a frame and never follows the camera.
inline void rowMapping(RowSetup& setup, const Camera& camera, HeadingPair heading) {
    const uint16_t originX =
        setup.ceilingRow ? static_cast<uint16_t>(camera.frame << 7) : camera.posX;
    const uint16_t originY = setup.ceilingRow ? uint16_t{0} : camera.posY;
    const int32_t scale = setup.scale;
    // The quotients fit 16 bits (magnitude at most 23645); division truncates toward zero.
    setup.stepU = static_cast<int16_t>(scale * heading.headingCos / 176);
    setup.stepV = static_cast<int16_t>(scale * heading.headingSin / 176);
    // Every term is below 2^23 in magnitude, so the 32-bit sums cannot overflow; only the low
    // 16 bits are kept.
    setup.texU =
        static_cast<uint16_t>(scale * heading.headingSin - 160 * int32_t{setup.stepU} - originY);
    setup.texV =
        static_cast<uint16_t>(-(heading.headingCos * scale) - 160 * int32_t{setup.stepV} - originX);
}

template <SceneProfile P>
RowSetup rowSetup(const Camera& camera, const SineTable& sine, HeadingPair heading, int row) {
    RowSetup setup = rowDepth(camera, row);
    setup.scale = P::rowScale(setup.depth, setup.ceilingRow, camera.frame, sine);
    rowMapping(setup, camera, heading);
    return setup;
}

// The pixel loop of one row, for one sign of the depth. The depth is a constant of the row; told
// its sign, the compiler can drop whatever part of a scene's pixel rule cannot apply to it (a
// limit toward 255 on a floor row, toward 0 on a ceiling row).
//
// The points are carried in 32-bit words that wrap at 32 bits: their low 16 bits, all a fetch
// reads, are the 16-bit words of the row's progression, and no masking is needed in between.
template <SceneProfile P>
inline void walkRow(const uint8_t* plane, uint16_t texU, uint16_t texV, uint16_t stepU,
                    uint16_t stepV, int16_t depth, uint8_t* out) {
    uint32_t wideU = texU;
    uint32_t wideV = texV;
#pragma GCC unroll 8
    for (int column = 0; column < screenWidth; ++column) {
        const uint8_t texel =
            texelAt(plane, static_cast<uint16_t>(wideU), static_cast<uint16_t>(wideV));
        out[column] = P::shadeTexel(texel, depth);
        wideU += stepU;
        wideV += stepV;
    }
}

// One row of pixels, written left to right. Writes exactly screenWidth bytes at `out`.
template <SceneProfile P>
inline void drawRow(const RowSetup& setup, const TextureBlock& block, uint8_t* out) {
    const uint8_t* plane = setup.ceilingRow ? block.ceilingPlane() : block.floorPlane();
    const auto stepU = static_cast<uint16_t>(setup.stepU);
    const auto stepV = static_cast<uint16_t>(setup.stepV);
    // The two branches are the same call on purpose. Inside each, the compiler knows the depth's
    // sign and keeps only the part of the pixel rule that can apply; with one call for both, a
    // scalar checkerfly frame takes about 1.4 times as long (74 us instead of 50).
    if (setup.depth > 0) {
        walkRow<P>(plane, setup.texU, setup.texV, stepU, stepV, setup.depth, out);
    } else {
        walkRow<P>(plane, setup.texU, setup.texV, stepU, stepV, setup.depth, out);
    }
}

#if FLIGHT_VECTOR_ROW_KERNELS
// What a row kernel takes of a row's setup.
inline RowWalk rowWalkOf(const RowSetup& setup, const TextureBlock& block) {
    return {setup.ceilingRow ? block.ceilingPlane() : block.floorPlane(),
            setup.texU,
            setup.texV,
            static_cast<uint16_t>(setup.stepU),
            static_cast<uint16_t>(setup.stepV),
            setup.depth};
}
#endif

// Writes all 64000 bytes of the frame buffer exactly once, in increasing offset order, and
// returns the heading pair it drew with. Reads the camera and changes none of it. Every path
// draws the same frame; a path this processor cannot run falls back to the widest one it can.
template <SceneProfile P>
HeadingPair renderFrame(const Camera& camera, const SineTable& sine, const TextureBlock& block,
                        uint8_t* frameBuffer, RenderPath path) {
    if (!renderPathRuns(path)) {
        path = widestRenderPath();
    }
    const HeadingPair heading = headingPairOf(camera, sine);
    for (int row = 0; row < screenHeight; ++row) {
        const RowSetup setup = rowSetup<P>(camera, sine, heading, row);
        uint8_t* out = frameBuffer + row * screenWidth;
#if FLIGHT_X86_ROW_KERNELS
        if (path != RenderPath::scalar) {
            const RowWalk walk = rowWalkOf(setup, block);
            if (path == RenderPath::avx2) {
                drawRowAvx2<P>(walk, out);
            } else {
                drawRowSse2<P>(walk, out);
            }
            continue;
        }
#endif
#if FLIGHT_WASM_ROW_KERNELS
        if (path == RenderPath::simd128) {
            drawRowSimd128<P>(rowWalkOf(setup, block), out);
            continue;
        }
#endif
#if FLIGHT_REAL_MODE_ROWS
        if (drawRowRealMode<P>(block, setup.ceilingRow, setup.texU, setup.texV,
                               static_cast<uint16_t>(setup.stepU),
                               static_cast<uint16_t>(setup.stepV), setup.depth, out)) {
            continue;
        }
#endif
        drawRow<P>(setup, block, out);
    }
    return heading;
}

// The frame on the widest path this processor runs.
template <SceneProfile P>
HeadingPair renderFrame(const Camera& camera, const SineTable& sine, const TextureBlock& block,
                        uint8_t* frameBuffer) {
    return renderFrame<P>(camera, sine, block, frameBuffer, widestRenderPath());
}
