// The one vector row kernel: one row of 320 pixels, drawing exactly what drawRow draws, one
// chunk of 16 or 32 pixels a store. It is a template over a chunk's vector types; each processor
// family supplies its chunk types (plane_rows_x86.h, plane_rows_wasm.h) and builds it for its own
// instruction set.
//
// A row's texture points form a linear progression in 16-bit words, so the texel offsets of the
// whole row come first, 8 or 16 lanes per vector addition, into a 640-byte scratch; each lane
// wraps at 16 bits exactly as drawRow's additions do. Then chunk by chunk the texels are fetched
// one by one (byte loads beat the processors' gathers), each at an offset read back with a plain
// load, and inserted into the chunk's lanes; the chunk is shaded and stored with one vector
// store, in increasing offset order. The offsets are written well before they are read back, so
// no load waits for a store still in flight. (On x86-64, keeping them in the vector registers
// instead and taking them out as 64-bit words was no faster, and left the compiler's code for a
// scene without a vector pixel rule 40 % slower.)
#pragma once

#include "engine/render_path.h"

#if FLIGHT_VECTOR_ROW_KERNELS

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <utility>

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

// The texture points of as many consecutive pixels as Offsets has lanes, moved on by that many
// pixels at each step. Lane k starts at column k's point.
template <typename Offsets>
class PointLanes {
  public:
    static constexpr size_t lanes = sizeof(Offsets) / sizeof(uint16_t);

    [[gnu::always_inline]] explicit PointLanes(const RowWalk& walk)
        : PointLanes(walk, std::make_index_sequence<lanes>{}) {}

    // findTexelOffset in every lane, then the step.
    [[gnu::always_inline]] void next(Offsets& offsets) {
        findTexelOffset(texU_, texV_, offsets);
        texU_ += strideU_;
        texV_ += strideV_;
    }

  private:
    template <size_t... lane>
    [[gnu::always_inline]] PointLanes(const RowWalk& walk, std::index_sequence<lane...>)
        : strideU_(static_cast<uint16_t>(walk.stepU * lanes)),
          strideV_(static_cast<uint16_t>(walk.stepV * lanes)) {
        const Offsets places = {static_cast<uint16_t>(lane)...};
        texU_ = walk.texU + places * walk.stepU;
        texV_ = walk.texV + places * walk.stepV;
    }

    Offsets texU_;
    Offsets texV_;
    uint16_t strideU_;
    uint16_t strideV_;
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

// The texels of one lane, in pixel order from the lane's low byte. A scene without a vector form
// of its pixel rule shades each texel here.
template <SceneProfile P, typename Lane>
[[gnu::always_inline]] inline Lane fetchLane(const uint8_t* plane, const uint16_t* offsets,
                                             size_t first, int16_t depth) {
    Lane lane = 0;
#pragma GCC unroll 8
    for (size_t pixel = 0; pixel < sizeof(Lane); ++pixel) {
        uint8_t texel = plane[offsets[first + pixel]];
        if constexpr (!HasShadeTexels<P>) {
            texel = P::shadeTexel(texel, depth);
        }
        lane = static_cast<Lane>(lane | Lane{texel} << (8 * pixel));
    }
    return lane;
}

// The texels at `offsets`, one lane of Lanes each, built at once so the compiler can insert each
// texel as it is loaded.
template <SceneProfile P, typename Lane, typename Lanes, size_t... lane>
[[gnu::always_inline]] inline void fetchLanes(const uint8_t* plane, const uint16_t* offsets,
                                              int16_t depth, Lanes& lanes,
                                              std::index_sequence<lane...>) {
    lanes = Lanes{fetchLane<P, Lane>(plane, offsets, lane * sizeof(Lane), depth)...};
}

// A chunk's texels shaded and stored.
template <SceneProfile P, typename Texels>
[[gnu::always_inline]] inline void storeChunk(Texels& texels, int16_t depth, uint8_t* out) {
    if constexpr (HasShadeTexels<P>) {
        P::shadeTexels(texels, depth);
    }
    std::memcpy(out, &texels, sizeof texels);
}

// A chunk type names Texels (the chunk it shades and stores), Offsets (the word vector its offsets
// are computed in), and Lanes of Lane each, the lanes its texels are inserted into.
template <SceneProfile P, typename Chunk>
[[gnu::always_inline]] inline void drawRowChunks(const RowWalk& walk, uint8_t* out) {
    using Texels = typename Chunk::Texels;
    using Offsets = typename Chunk::Offsets;
    using Lane = typename Chunk::Lane;
    constexpr size_t pixels = sizeof(Texels);
    static_assert(sizeof(typename Chunk::Lanes) == pixels && screenWidth % pixels == 0);
    constexpr auto lanes = std::make_index_sequence<sizeof(typename Chunk::Lanes) / sizeof(Lane)>{};

    // Copies: the stores to the frame buffer could otherwise alias the walk.
    const uint8_t* const plane = walk.plane;
    const int16_t depth = walk.depth;
    PointLanes<Offsets> points(walk);
    RowOffsets scratch;
    for (size_t column = 0; column < screenWidth; column += PointLanes<Offsets>::lanes) {
        Offsets computed;
        points.next(computed);
        std::memcpy(scratch.column + column, &computed, sizeof computed);
    }
    readBackFromMemory(scratch);
    for (size_t column = 0; column < screenWidth; column += pixels) {
        typename Chunk::Lanes fetched;
        fetchLanes<P, Lane>(plane, scratch.column + column, depth, fetched, lanes);
        auto texels = (Texels)fetched;
        storeChunk<P>(texels, depth, out + column);
    }
}

#endif
