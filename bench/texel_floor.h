// The floor a renderer is measured against: the frame's own row setup, and per row the texel
// offsets computed in registers (16 lanes at a time, never stored), one byte load per pixel
// inserted straight into a vector, one 32-byte store per 32 pixels, and no pixel rule. Whatever
// a render path spends beyond it is its packing and its shading. Written apart from the engine's
// kernels, so that a change in them moves the ratio, never the floor.
#pragma once

#include "engine/plane_renderer.h"

#if FLIGHT_X86_ROW_KERNELS

#include <immintrin.h>

#include <cstdint>

// Sixteen texels at the offsets of one vector, low lane first.
[[gnu::target("avx2")]] inline __m128i floorTexels(const uint8_t* plane, __m256i offsets) {
    __m128i texels = _mm_setzero_si128();
    uint64_t four = 0;
#pragma GCC unroll 16
    for (int lane = 0; lane < 16; ++lane) {
        if (lane % 4 == 0) {
            four = static_cast<uint64_t>(_mm256_extract_epi64(offsets, lane / 4));
        }
        texels = _mm_insert_epi8(texels, plane[(four >> (16 * (lane % 4))) & 0xFFFF], lane);
    }
    return texels;
}

[[gnu::target("avx2")]] inline void floorRow(const RowWalk& walk, uint8_t* out) {
    const __m256i lanes = _mm256_setr_epi16(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
    const __m256i stepU = _mm256_set1_epi16(static_cast<int16_t>(walk.stepU));
    const __m256i stepV = _mm256_set1_epi16(static_cast<int16_t>(walk.stepV));
    const __m256i strideU = _mm256_slli_epi16(stepU, 4);
    const __m256i strideV = _mm256_slli_epi16(stepV, 4);
    __m256i texU = _mm256_add_epi16(_mm256_set1_epi16(static_cast<int16_t>(walk.texU)),
                                    _mm256_mullo_epi16(lanes, stepU));
    __m256i texV = _mm256_add_epi16(_mm256_set1_epi16(static_cast<int16_t>(walk.texV)),
                                    _mm256_mullo_epi16(lanes, stepV));
    const uint8_t* const plane = walk.plane;
    for (int column = 0; column < screenWidth; column += 32) {
        __m128i halves[2];
        for (__m128i& half : halves) {
            WordVector16 offsets;
            findTexelOffset((WordVector16)texU, (WordVector16)texV, offsets);
            half = floorTexels(plane, (__m256i)offsets);
            texU = _mm256_add_epi16(texU, strideU);
            texV = _mm256_add_epi16(texV, strideV);
        }
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + column),
                            _mm256_set_m128i(halves[1], halves[0]));
    }
}

// The unshaded frame: every texel exactly where the renderer fetches it.
template <SceneProfile P>
void drawFloorFrame(const Camera& camera, const SineTable& sine, const TextureBlock& block,
                    uint8_t* frame) {
    const HeadingPair heading = headingPairOf(camera, sine);
    for (int row = 0; row < screenHeight; ++row) {
        floorRow(rowWalkOf(rowSetup<P>(camera, sine, heading, row), block),
                 frame + row * screenWidth);
    }
}

#endif
