// The row kernel of WebAssembly's SIMD128: the one vector kernel (plane_rows_vector.h) 16 pixels
// a store. The offsets are formed 8 lanes at a time as i16x8; each texel is loaded straight into
// its lane of the chunk (v128.load8_lane), and the chunk is shaded by the scene's own vector rule.
#pragma once

#include "engine/render_path.h"

#if FLIGHT_WASM_ROW_KERNELS

#include <cstdint>

#include "engine/plane_rows_vector.h"
#include "engine/scene_profile.h"
#include "engine/texel_vector.h"

struct Simd128Chunk {
    using Texels = TexelVector16;
    using Offsets = WordVector8;
    using Lanes = TexelVector16;
    using Lane = uint8_t;
};

template <SceneProfile P>
void drawRowSimd128(const RowWalk& walk, uint8_t* out) {
    drawRowChunks<P, Simd128Chunk>(walk, out);
}

#endif
