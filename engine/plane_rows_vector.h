// The one vector row kernel: one row of 320 pixels, drawing exactly what drawRow draws, one
// chunk of 16 or 32 pixels a store. It is a template over a chunk's vector types; each processor
// family supplies its chunk types (plane_rows_x86.h, plane_rows_wasm.h) and builds it for its own
// instruction set.
//
// A row's texture points form a linear progression in 16-bit words, so the texel offsets come 8
// or 16 lanes per vector addition; each lane wraps at 16 bits exactly as drawRow's additions do.
// The texels are fetched one by one (byte loads beat the processors' gathers) and inserted into
// the chunk's lanes; the chunk is shaded and stored with one vector store, in increasing offset
// order. A chunk type chooses how each texel's place leaves the vector registers:
// - on x86-64, the offsets of the whole row go first into a 640-byte scratch, and each is read
//   back with a plain load, whose addressing mode adds the plane's address for free. The offsets
//   are written well before they are read back, so no load waits for a store still in flight.
//   (Keeping them in the vector registers instead and taking them out as 64-bit words was no
//   faster, and left the compiler's code for a scene without a vector pixel rule 40 % slower.)
// - in WebAssembly, whose loads take one address and no index, each texel's whole address (the
//   plane's address plus the offset) is formed in a 32-bit lane, four at a time, and taken out of
//   the vector register for its load: one operation a pixel where a read back and an addition
//   would be two or three (plane_rows_wasm.h says what it gained). On a row where the texture is
//   magnified enough, a chunk's texels are taken from windows of the plane instead, a few loads
//   and shuffles for the whole chunk (TakesTexelsFromWindows).
#pragma once

#include "engine/render_path.h"

#if FLIGHT_VECTOR_ROW_KERNELS

#include <algorithm>
#include <concepts>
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

// The texels of one lane, in pixel order from the lane's low byte: pixel k of the chunk is
// texelAt(k). A scene without a vector form of its pixel rule shades each texel here.
template <SceneProfile P, typename Lane, typename TexelAt>
[[gnu::always_inline]] inline Lane fetchLane(const TexelAt& texelAt, size_t first, int16_t depth) {
    Lane lane = 0;
#pragma GCC unroll 8
    for (size_t pixel = 0; pixel < sizeof(Lane); ++pixel) {
        uint8_t texel = texelAt(first + pixel);
        if constexpr (!HasShadeTexels<P>) {
            texel = P::shadeTexel(texel, depth);
        }
        lane = static_cast<Lane>(lane | Lane{texel} << (8 * pixel));
    }
    return lane;
}

// A chunk's texels, one lane of Lanes each, built at once so the compiler can insert each texel
// as it is loaded.
template <SceneProfile P, typename Lane, typename Lanes, typename TexelAt, size_t... lane>
[[gnu::always_inline]] inline void fetchLanes(const TexelAt& texelAt, int16_t depth, Lanes& lanes,
                                              std::index_sequence<lane...>) {
    lanes = Lanes{fetchLane<P, Lane>(texelAt, lane * sizeof(Lane), depth)...};
}

// A chunk type that names Addresses takes its texels' places out of the vector registers as
// whole addresses, one lane each: a 32-bit lane, the width of WebAssembly's addresses.
template <typename Chunk>
concept FetchesByAddress = requires {
    typename Chunk::Addresses;
};

// The addresses of the texels at `offsets` in `plane`, 4 lanes a vector, in pixel order. The
// chunk type keeps them in its vector registers: the compiler would otherwise form each address
// apart, at three operations a pixel.
template <typename Chunk, typename Offsets, typename Addresses>
[[gnu::always_inline]] inline void texelAddresses(const uint8_t* plane, const Offsets& offsets,
                                                  Addresses (&addresses)[2]) {
    static_assert(sizeof(const uint8_t*) == sizeof(uint32_t) &&
                  sizeof(Offsets) == sizeof(Addresses));
    const auto base = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(plane));
    addresses[0] = base + __builtin_convertvector(
                              __builtin_shufflevector(offsets, offsets, 0, 1, 2, 3), Addresses);
    addresses[1] = base + __builtin_convertvector(
                              __builtin_shufflevector(offsets, offsets, 4, 5, 6, 7), Addresses);
    Chunk::keepInRegisters(addresses[0]);
    Chunk::keepInRegisters(addresses[1]);
}

// A chunk type may also take a chunk's 16 texels from windows: four 16-byte rows of the plane,
// one under the other, whose first texel is the chunk's least column of its least row (the
// base). Where the texture is magnified (one texel drawn over several pixels) every texel of a
// chunk lies in them, and four loads and byte shuffles take the place of 16 loads.
// texelsFromWindows(windows, base, offsets, texels) fills texels and returns true when every
// offset is in the windows, and returns false, touching nothing, when any is not.
template <typename Chunk>
concept TakesTexelsFromWindows = requires(const uint8_t* windows, uint16_t base,
                                          const typename Chunk::Offsets (&offsets)[2],
                                          typename Chunk::Texels& texels) {
    { Chunk::texelsFromWindows(windows, base, offsets, texels) } -> std::same_as<bool>;
};

// Windows start at most 240 columns in, so that each lies within its row of the plane, and at
// most 124 rows down, so that their four rows follow each other in memory within the plane.
constexpr uint16_t windowLastColumn = 256 - 16;
constexpr uint16_t windowBaseLimit = (128 - 3) * 256;

// Whether the windows can hold every chunk of 16 pixels of this row: its points move at most a
// texel a pixel across (15 steps span at most 15 columns) and 51/256 of a texel down (15 steps
// span at most 765/256 of a texel: 4 rows). Only a chunk whose columns or rows wrap around the
// plane then falls outside, and texelsFromWindows says so. (Two-row windows for the rows that
// step at most 17/256 down made the module's code larger and its passes slower.)
inline bool windowsHoldChunksOf(const RowWalk& walk) {
    const auto across = static_cast<int16_t>(walk.stepU);
    const auto down = static_cast<int16_t>(walk.stepV);
    return across >= -256 && across <= 256 && down >= -51 && down <= 51;
}

// The base of each chunk of a row in turn: the point of the pixel with the least column and the
// least row, the first or last pixel of the chunk by the signs of the steps.
class WindowCorner {
  public:
    WindowCorner(const RowWalk& walk, size_t pixels)
        : texU_(cornerOf(walk.texU, walk.stepU, pixels)),
          texV_(cornerOf(walk.texV, walk.stepV, pixels)),
          strideU_(static_cast<uint16_t>(walk.stepU * pixels)),
          strideV_(static_cast<uint16_t>(walk.stepV * pixels)) {}

    [[gnu::always_inline]] uint16_t next() {
        const unsigned column = std::min<unsigned>(texU_ >> 8, windowLastColumn);
        const auto base = static_cast<uint16_t>((texV_ & 0x7F00u) | column);
        texU_ = static_cast<uint16_t>(texU_ + strideU_);
        texV_ = static_cast<uint16_t>(texV_ + strideV_);
        return base;
    }

  private:
    static uint16_t cornerOf(uint16_t start, uint16_t step, size_t pixels) {
        const bool backwards = static_cast<int16_t>(step) < 0;
        return backwards ? static_cast<uint16_t>(start + step * (pixels - 1)) : start;
    }

    uint16_t texU_;
    uint16_t texV_;
    uint16_t strideU_;
    uint16_t strideV_;
};

// A chunk's texels shaded and stored.
template <SceneProfile P, typename Texels>
[[gnu::always_inline]] inline void storeChunk(Texels& texels, int16_t depth, uint8_t* out) {
    if constexpr (HasShadeTexels<P>) {
        P::shadeTexels(texels, depth);
    }
    std::memcpy(out, &texels, sizeof texels);
}

// A chunk type names Texels (the chunk it shades and stores), Offsets (the word vector its offsets
// are computed in), and Lanes of Lane each, the lanes its texels are inserted into; and, to take
// out addresses instead of offsets, Addresses and keepInRegisters (see FetchesByAddress).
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
    // The chunk at `column`, pixel k of which is texelAt(k).
    const auto drawChunk = [&](const auto& texelAt, size_t column) {
        typename Chunk::Lanes fetched;
        fetchLanes<P, Lane>(texelAt, depth, fetched, lanes);
        auto texels = (Texels)fetched;
        storeChunk<P>(texels, depth, out + column);
    };
    if constexpr (FetchesByAddress<Chunk>) {
        using Addresses = typename Chunk::Addresses;
        constexpr size_t perAddresses = sizeof(Addresses) / sizeof(uint32_t);
        constexpr size_t perOffsets = PointLanes<Offsets>::lanes;
        constexpr size_t groups = pixels / perOffsets;
        static_assert(pixels % perOffsets == 0);
        // The chunk at `column` from its texels' offsets, each texel taken out by its address.
        const auto fetchChunk = [&](const Offsets(&offsets)[groups], size_t column) {
            Addresses addresses[groups][perOffsets / perAddresses];
#pragma GCC unroll 4
            for (size_t group = 0; group < groups; ++group) {
                texelAddresses<Chunk>(plane, offsets[group], addresses[group]);
            }
            const auto texelAt = [&](size_t pixel) {
                const uint32_t address =
                    addresses[pixel / perOffsets][pixel % perOffsets / perAddresses]
                             [pixel % perAddresses];
                return *reinterpret_cast<const uint8_t*>(uintptr_t{address});
            };
            drawChunk(texelAt, column);
        };
        const auto nextOffsets = [&](Offsets(&offsets)[groups]) {
#pragma GCC unroll 4
            for (size_t group = 0; group < groups; ++group) {
                points.next(offsets[group]);
            }
        };
        if constexpr (HasShadeTexels<P> && TakesTexelsFromWindows<Chunk>) {
            static_assert(pixels == 16 && groups == 2);
            if (windowsHoldChunksOf(walk)) {
                WindowCorner corner(walk, pixels);
                for (size_t column = 0; column < screenWidth; column += pixels) {
                    Offsets offsets[groups];
                    nextOffsets(offsets);
                    const uint16_t base = corner.next();
                    Texels texels;
                    if (base < windowBaseLimit &&
                        Chunk::texelsFromWindows(plane + base, base, offsets, texels)) {
                        storeChunk<P>(texels, depth, out + column);
                    } else {
                        fetchChunk(offsets, column);
                    }
                }
                return;
            }
        }
        for (size_t column = 0; column < screenWidth; column += pixels) {
            Offsets offsets[groups];
            nextOffsets(offsets);
            fetchChunk(offsets, column);
        }
    } else {
        RowOffsets scratch;
        for (size_t column = 0; column < screenWidth; column += PointLanes<Offsets>::lanes) {
            Offsets computed;
            points.next(computed);
            std::memcpy(scratch.column + column, &computed, sizeof computed);
        }
        readBackFromMemory(scratch);
        for (size_t column = 0; column < screenWidth; column += pixels) {
            const uint16_t* offsets = scratch.column + column;
            drawChunk([&](size_t pixel) { return plane[offsets[pixel]]; }, column);
        }
    }
}

#endif
