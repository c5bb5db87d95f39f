// The row kernel of WebAssembly's SIMD128: the one vector kernel (plane_rows_vector.h) 16 pixels
// a store. The offsets are formed 8 lanes at a time as i16x8. Where a row's chunks fit in windows
// of the plane, each chunk's texels come from four 16-byte loads and byte shuffles; elsewhere
// the offsets are widened into the texels' addresses as i32x4 and each texel is taken out by its
// address into one of two 64-bit words. Either way the chunk is shaded by the scene's own vector
// rule. Against the scratch read back and each texel loaded straight into its byte lane
// (v128.load8_lane, which chains every load of a chunk on the one before it), the addresses took
// 7-12 % off the module's passes without the canvas in Chromium and 19-29 % in Firefox (byte-lane
// loads from them were still about 10 % slower); the windows took about 10 % more off in Chromium
// and 11-15 % in Firefox.
#pragma once

#include "engine/render_path.h"

#if FLIGHT_WASM_ROW_KERNELS

#include <cstddef>
#include <cstdint>

#include <wasm_simd128.h>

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

    // Each offset less the base is its row in the windows times 256 plus its column: both fit
    // (at most 3 and 15) when no bit of 0xFCF0 is set. The index of its texel in the 64 bytes
    // of the windows is then row * 16 + column, and the shuffle of window k takes index - 16k,
    // which gives 0 for an index outside its 16 bytes, so the four shuffles add up with an or.
    // Each index is formed from the one before (kept from being folded into three constants,
    // which the browsers build again at every use).
    [[gnu::always_inline]] static bool texelsFromWindows(const uint8_t* windows, uint16_t base,
                                                         const Offsets (&offsets)[2],
                                                         Texels& texels) {
        const v128_t bases = wasm_i16x8_splat(static_cast<int16_t>(base));
        const v128_t first = wasm_i16x8_sub((v128_t)offsets[0], bases);
        const v128_t second = wasm_i16x8_sub((v128_t)offsets[1], bases);
        const v128_t outside = wasm_i16x8_splat(static_cast<int16_t>(0xFCF0));
        if (wasm_v128_any_true(wasm_v128_and(wasm_v128_or(first, second), outside))) {
            return false;
        }
        const v128_t columns = wasm_i16x8_splat(0x000F);
        const auto indices = [&](v128_t places) {
            return wasm_v128_or(wasm_u16x8_shr(places, 4), wasm_v128_and(places, columns));
        };
        v128_t index = wasm_u8x16_narrow_i16x8(indices(first), indices(second));
        v128_t found = wasm_i8x16_swizzle(wasm_v128_load(windows), index);
        const v128_t sixteen = wasm_i8x16_splat(16);
#pragma GCC unroll 3
        for (size_t row = 1; row < 4; ++row) {
            index = wasm_i8x16_sub(index, sixteen);
            asm("" : "+r"(index));
            found =
                wasm_v128_or(found, wasm_i8x16_swizzle(wasm_v128_load(windows + 256 * row), index));
        }
        texels = (Texels)found;
        return true;
    }
};

template <SceneProfile P>
void drawRowSimd128(const RowWalk& walk, uint8_t* out) {
    drawRowChunks<P, Simd128Chunk>(walk, out);
}

#endif
