// The row kernels of x86-64: one row of 320 pixels, drawing exactly what drawRow draws, 16 pixels
// a store (SSE2) or 32 (AVX2).
//
// A row's texture points form a linear progression in 16-bit words, so the texel offsets of the
// whole row come first, 8 or 16 lanes per vector addition, into a 640-byte scratch; each lane
// wraps at 16 bits exactly as drawRow's additions do. Then chunk by chunk the texels are fetched
// one by one (byte loads beat the processor's gathers) and packed eight to a register, and the
// chunk is shaded and stored with one vector store, in increasing offset order. The offsets
// are written well before they are read back, so no load waits for a store still in flight.
#pragma once

#include "engine/render_path.h"

#if FLIGHT_X86_ROW_KERNELS

#include <immintrin.h>

#include <cstdint>

#include "engine/scene_profile.h"
#include "engine/texel_vector.h"
#include "engine/texture_block.h"
#include "platform/platform.h"

// Everything a kernel needs of a row's setup: the plane, the start point, the steps (as words)
// and the depth the pixel rule is given.
struct RowWalk {
    const uint8_t* plane = nullptr;
    uint16_t texU = 0;
    uint16_t texV = 0;
    uint16_t stepU = 0;
    uint16_t stepV = 0;
    int16_t depth = 0;
};

// Every texel offset of a row, column order.
struct alignas(32) RowOffsets {
    uint16_t column[screenWidth];
};

// The scratch is read back by plain loads, one per pixel: the compiler would otherwise take the
// offsets out of the vector registers, at two operations each.
inline void readBackFromMemory(RowOffsets& offsets) {
    asm("" : "+m"(offsets));
}

// Eight texels at consecutive offsets, packed low pixel first: the byte order of a vector store.
// A scene without a vector form of its pixel rule shades each texel here, in pixel order.
template <SceneProfile P>
inline uint64_t fetchEightTexels(const uint8_t* plane, const uint16_t* offsets, int16_t depth) {
    uint64_t packed = 0;
#pragma GCC unroll 8
    for (int lane = 0; lane < 8; ++lane) {
        uint8_t texel = plane[offsets[lane]];
        if constexpr (!HasShadeTexels<P>) {
            texel = P::shadeTexel(texel, depth);
        }
        packed |= uint64_t{texel} << (8 * lane);
    }
    return packed;
}

// findTexelOffset in every lane. Lane k starts at column k's point and each step moves every lane
// on by the stride.
[[gnu::target("sse2")]] inline void sse2RowOffsets(const RowWalk& walk, RowOffsets& offsets) {
    const __m128i lanes = _mm_setr_epi16(0, 1, 2, 3, 4, 5, 6, 7);
    const __m128i stepU = _mm_set1_epi16(static_cast<int16_t>(walk.stepU));
    const __m128i stepV = _mm_set1_epi16(static_cast<int16_t>(walk.stepV));
    const __m128i strideU = _mm_slli_epi16(stepU, 3);
    const __m128i strideV = _mm_slli_epi16(stepV, 3);
    __m128i texU = _mm_add_epi16(_mm_set1_epi16(static_cast<int16_t>(walk.texU)),
                                 _mm_mullo_epi16(lanes, stepU));
    __m128i texV = _mm_add_epi16(_mm_set1_epi16(static_cast<int16_t>(walk.texV)),
                                 _mm_mullo_epi16(lanes, stepV));
    for (int column = 0; column < screenWidth; column += 8) {
        WordVector8 offset;
        findTexelOffset((WordVector8)texU, (WordVector8)texV, offset);
        _mm_store_si128(reinterpret_cast<__m128i*>(offsets.column + column), (__m128i)offset);
        texU = _mm_add_epi16(texU, strideU);
        texV = _mm_add_epi16(texV, strideV);
    }
    readBackFromMemory(offsets);
}

[[gnu::target("avx2")]] inline void avx2RowOffsets(const RowWalk& walk, RowOffsets& offsets) {
    const __m256i lanes = _mm256_setr_epi16(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
    const __m256i stepU = _mm256_set1_epi16(static_cast<int16_t>(walk.stepU));
    const __m256i stepV = _mm256_set1_epi16(static_cast<int16_t>(walk.stepV));
    const __m256i strideU = _mm256_slli_epi16(stepU, 4);
    const __m256i strideV = _mm256_slli_epi16(stepV, 4);
    __m256i texU = _mm256_add_epi16(_mm256_set1_epi16(static_cast<int16_t>(walk.texU)),
                                    _mm256_mullo_epi16(lanes, stepU));
    __m256i texV = _mm256_add_epi16(_mm256_set1_epi16(static_cast<int16_t>(walk.texV)),
                                    _mm256_mullo_epi16(lanes, stepV));
    for (int column = 0; column < screenWidth; column += 16) {
        WordVector16 offset;
        findTexelOffset((WordVector16)texU, (WordVector16)texV, offset);
        _mm256_store_si256(reinterpret_cast<__m256i*>(offsets.column + column), (__m256i)offset);
        texU = _mm256_add_epi16(texU, strideU);
        texV = _mm256_add_epi16(texV, strideV);
    }
    readBackFromMemory(offsets);
}

template <SceneProfile P>
[[gnu::target("sse2")]] void drawRowSse2(const RowWalk& walk, uint8_t* out) {
    RowOffsets offsets;
    sse2RowOffsets(walk, offsets);
    const uint8_t* const plane = walk.plane;
    const int16_t depth = walk.depth;
    for (int column = 0; column < screenWidth; column += 16) {
        const uint16_t* chunk = offsets.column + column;
        const uint64_t low = fetchEightTexels<P>(plane, chunk, depth);
        const uint64_t high = fetchEightTexels<P>(plane, chunk + 8, depth);
        __m128i texels = _mm_set_epi64x(static_cast<int64_t>(high), static_cast<int64_t>(low));
        if constexpr (HasShadeTexels<P>) {
            auto shaded = (TexelVector16)texels;
            P::shadeTexels(shaded, depth);
            texels = (__m128i)shaded;
        }
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + column), texels);
    }
}

template <SceneProfile P>
[[gnu::target("avx2")]] void drawRowAvx2(const RowWalk& walk, uint8_t* out) {
    RowOffsets offsets;
    avx2RowOffsets(walk, offsets);
    const uint8_t* const plane = walk.plane;
    const int16_t depth = walk.depth;
    for (int column = 0; column < screenWidth; column += 32) {
        const uint16_t* chunk = offsets.column + column;
        // Named in pixel order, so a per-pixel rule sees the pixels in frame buffer order.
        const auto word0 = static_cast<int64_t>(fetchEightTexels<P>(plane, chunk, depth));
        const auto word1 = static_cast<int64_t>(fetchEightTexels<P>(plane, chunk + 8, depth));
        const auto word2 = static_cast<int64_t>(fetchEightTexels<P>(plane, chunk + 16, depth));
        const auto word3 = static_cast<int64_t>(fetchEightTexels<P>(plane, chunk + 24, depth));
        __m256i texels = _mm256_setr_epi64x(word0, word1, word2, word3);
        if constexpr (HasShadeTexels<P>) {
            auto shaded = (TexelVector32)texels;
            P::shadeTexels(shaded, depth);
            texels = (__m256i)shaded;
        }
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + column), texels);
    }
}

#endif
