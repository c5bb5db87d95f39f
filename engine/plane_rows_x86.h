// The row kernels of x86-64: the one vector kernel (plane_rows_vector.h) 16 pixels a store
// (SSE2) or 32 (AVX2), each built for its own instruction set.
#pragma once

#include "engine/render_path.h"

#if FLIGHT_X86_ROW_KERNELS

#include <cstdint>

#include "engine/plane_rows_vector.h"
#include "engine/scene_profile.h"
#include "engine/texel_vector.h"

// The chunk types of the x86-64 kernels. AVX2
// processors all have a byte insert; SSE2 has none, and there eight texels are packed into a
// general register first.
struct Sse2Chunk {
    using Texels = TexelVector16;
    using Offsets = WordVector8;
    using Lanes = Word64Vector2;
    using Lane = uint64_t;
};

struct Avx2Chunk {
    using Texels = TexelVector32;
    using Offsets = WordVector16;
    using Lanes = TexelVector32;
    using Lane = uint8_t;
};

template <SceneProfile P>
[[gnu::target("sse2")]] void drawRowSse2(const RowWalk& walk, uint8_t* out) {
    drawRowChunks<P, Sse2Chunk>(walk, out);
}

template <SceneProfile P>
[[gnu::target("avx2")]] void drawRowAvx2(const RowWalk& walk, uint8_t* out) {
    drawRowChunks<P, Avx2Chunk>(walk, out);
}

#endif
