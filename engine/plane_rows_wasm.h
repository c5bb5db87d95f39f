// The row kernel of WebAssembly's SIMD128: the one vector kernel (plane_rows_vector.h) 16 pixels
// a store. The offsets are formed 8 lanes at a time as i16x8 and widened into the texels'
// addresses as i32x4; each texel is taken out by its address into one of two 64-bit words, and
// the chunk is shaded by the scene's own vector rule. Against the scratch read back and each texel
// loaded straight into its byte lane (v128.load8_lane, which chains every load of a chunk on the
// one before it), the module's passes without the canvas took 7-12 % less time in Chromium and
// 19-29 % less in Firefox; byte-lane loads from these addresses were still about 10 % slower.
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
    using Addresses = AddressVector4;
    using Lanes = Word64Vector2;
    using Lane = uint64_t;

    // An empty statement that takes the addresses in a WebAssembly local: what the compiler
    // cannot see through, it cannot take apart into scalar code.
    [[gnu::always_inline]] static void keepInRegisters(Addresses& addresses) {
        asm("" : "+r"(addresses));
    }
};

template <SceneProfile P>
void drawRowSimd128(const RowWalk& walk, uint8_t* out) {
    drawRowChunks<P, Simd128Chunk>(walk, out);
}

#endif
