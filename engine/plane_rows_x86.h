// The row kernels of x86-64: one row of 320 pixels, 16 (SSE2) or 32 (AVX2) at a time, drawing
// exactly what drawRow draws.
//
// A row's texture points form a linear progression in 16-bit words, so the points of a whole
// chunk come from a few vector additions of the stepped start point, with the 16-bit lanes
// wrapping exactly as drawRow's additions do. The texel offsets of the chunk go to a small
// scratch, the texels are fetched one by one (byte loads beat the processor's gathers) and
// packed eight to a word, and the chunk is shaded and stored with one or two vector stores, in
// increasing offset order. Nothing but the chunk's offsets and texels is staged.
#pragma once

#include "engine/render_path.h"

#if FLIGHT_X86_ROW_KERNELS

#include <immintrin.h>

#include <cstdint>

#include "engine/scene_profile.h"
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

// Eight texels at consecutive offsets, packed low pixel first: the byte order of a vector store.
// A scene without a vector form of its pixel rule shades each texel here, in pixel order.
template <SceneProfile P>
inline uint64_t fetchEightTexels(const uint8_t* plane, const uint16_t* offsets, int16_t depth) {
    uint64_t packed = 0;
    for (int lane = 0; lane < 8; ++lane) {
        uint8_t texel = plane[offsets[lane]];
        if constexpr (!HasShadeTexels<P>) {
            texel = P::shadeTexel(texel, depth);
        }
        packed |= uint64_t{texel} << (8 * lane);
    }
    return packed;
}

// texelAt's offset for every lane: row bits 8..14 of texV, column the high byte of texU.
[[gnu::target("sse2")]] inline __m128i texelOffsets(__m128i texU, __m128i texV) {
    return _mm_or_si128(_mm_and_si128(texV, _mm_set1_epi16(0x7F00)), _mm_srli_epi16(texU, 8));
}

[[gnu::target("avx2")]] inline __m256i texelOffsets(__m256i texU, __m256i texV) {
    return _mm256_or_si256(_mm256_and_si256(texV, _mm256_set1_epi16(0x7F00)),
                           _mm256_srli_epi16(texU, 8));
}

inline constexpr int sse2Chunk = 16;
inline constexpr int avx2Chunk = 32;
static_assert(screenWidth % sse2Chunk == 0 && screenWidth % avx2Chunk == 0);

template <SceneProfile P>
[[gnu::target("sse2")]] void drawRowSse2(const RowWalk& walk, uint8_t* out) {
    // Lane k holds column k's point; each step of the loop moves every lane 8 columns on. The
    // products and sums wrap at 16 bits in each lane, as the scalar additions do.
    const __m128i lanes = _mm_setr_epi16(0, 1, 2, 3, 4, 5, 6, 7);
    const __m128i stepU = _mm_set1_epi16(static_cast<int16_t>(walk.stepU));
    const __m128i stepV = _mm_set1_epi16(static_cast<int16_t>(walk.stepV));
    const __m128i strideU = _mm_slli_epi16(stepU, 3);
    const __m128i strideV = _mm_slli_epi16(stepV, 3);
    __m128i texU = _mm_add_epi16(_mm_set1_epi16(static_cast<int16_t>(walk.texU)),
                                 _mm_mullo_epi16(lanes, stepU));
    __m128i texV = _mm_add_epi16(_mm_set1_epi16(static_cast<int16_t>(walk.texV)),
                                 _mm_mullo_epi16(lanes, stepV));
    alignas(16) uint16_t offsets[sse2Chunk];
    for (int column = 0; column < screenWidth; column += sse2Chunk) {
        for (int part = 0; part < sse2Chunk; part += 8) {
            _mm_store_si128(reinterpret_cast<__m128i*>(offsets + part), texelOffsets(texU, texV));
            texU = _mm_add_epi16(texU, strideU);
            texV = _mm_add_epi16(texV, strideV);
        }
        const uint64_t low = fetchEightTexels<P>(walk.plane, offsets, walk.depth);
        const uint64_t high = fetchEightTexels<P>(walk.plane, offsets + 8, walk.depth);
        __m128i texels = _mm_set_epi64x(static_cast<int64_t>(high), static_cast<int64_t>(low));
        if constexpr (HasShadeTexels<P>) {
            auto chunk = (TexelVector16)texels;
            P::shadeTexels(chunk, walk.depth);
            texels = (__m128i)chunk;
        }
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + column), texels);
    }
}

template <SceneProfile P>
[[gnu::target("avx2")]] void drawRowAvx2(const RowWalk& walk, uint8_t* out) {
    const __m256i lanes = _mm256_setr_epi16(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
    const __m256i stepU = _mm256_set1_epi16(static_cast<int16_t>(walk.stepU));
    const __m256i stepV = _mm256_set1_epi16(static_cast<int16_t>(walk.stepV));
    const __m256i strideU = _mm256_slli_epi16(stepU, 4);
    const __m256i strideV = _mm256_slli_epi16(stepV, 4);
    __m256i texU = _mm256_add_epi16(_mm256_set1_epi16(static_cast<int16_t>(walk.texU)),
                                    _mm256_mullo_epi16(lanes, stepU));
    __m256i texV = _mm256_add_epi16(_mm256_set1_epi16(static_cast<int16_t>(walk.texV)),
                                    _mm256_mullo_epi16(lanes, stepV));
    alignas(32) uint16_t offsets[avx2Chunk];
    for (int column = 0; column < screenWidth; column += avx2Chunk) {
        for (int part = 0; part < avx2Chunk; part += 16) {
            _mm256_store_si256(reinterpret_cast<__m256i*>(offsets + part),
                               texelOffsets(texU, texV));
            texU = _mm256_add_epi16(texU, strideU);
            texV = _mm256_add_epi16(texV, strideV);
        }
        int64_t words[4];
        for (int word = 0; word < 4; ++word) {
            words[word] = static_cast<int64_t>(
                fetchEightTexels<P>(walk.plane, offsets + 8 * word, walk.depth));
        }
        __m256i texels = _mm256_setr_epi64x(words[0], words[1], words[2], words[3]);
        if constexpr (HasShadeTexels<P>) {
            auto chunk = (TexelVector32)texels;
            P::shadeTexels(chunk, walk.depth);
            texels = (__m256i)chunk;
        }
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + column), texels);
    }
}

#endif
