// The row kernel of 16-bit x86 real mode (the DOS build): one row of 320 pixels, drawing exactly
// what drawRow draws, in 16-bit code with every quantity in a register.
//
// The row's plane is a segment of its own in DS and the row's output one in ES, so a texel's
// address is its offset in the plane: the high bytes of texV and texU side by side in BX. A plane
// holds 128 texel rows, half a segment, and texV's top bit does not take part in a fetch; so each
// plane is copied twice into a segment of its own, where that bit selects between two equal
// halves and needs no mask. Per pixel that is five instructions and half a word store, none with
// an operand- or address-size prefix:
//
//     mov bx, dx          ; texV's row
//     mov bl, ch          ; texU's column
//     mov al, [bx]        ; the texel
//     add cx, si          ; texU += stepU
//     add dx, bp          ; texV += stepV
//
// A scene's pixel rule depends on the texel and the row's depth alone, so for one depth it is a
// table of 256 bytes; such a table, paragraph-aligned, is a segment of its own in FS, and shading
// takes one more instruction (the texel into BX, then the table's byte at BX). Rows whose table
// leaves every texel as it is take the plain loop. The tables of the depths a frame draws are
// kept from frame to frame: a still horizon builds none, a moving one a few rows' worth.
//
// The copies and tables are made for one profile and one texture block: the block is filled
// once, before the first frame, and never changes afterwards, so a frame of another profile or
// another block is the only thing that makes them anew.
//
// The pointers this kernel is given are offsets from the program segment (CS = DS = SS), which
// in flat real mode reach the whole first megabyte. An output row must start on a paragraph, to
// be a segment with offset 0; where one does not, the row is drawn by the portable loop.
#pragma once

#if FLIGHT_REAL_MODE_ROWS

#include <cstdint>

#include "engine/scene_profile.h"
#include "engine/texture_block.h"
#include "platform/platform.h"

namespace real_mode_rows {

// The segment whose offset 0 is the paragraph-aligned pointer: the program segment plus the
// pointer's paragraphs, wrapping at 16 bits for addresses below the program as the processor's
// address sum does.
inline uint16_t segmentOf(const void* pointer) {
    uint16_t programSegment = 0;
    asm("movw %%cs, %0" : "=r"(programSegment));
    const auto paragraphs = static_cast<uint16_t>(reinterpret_cast<uintptr_t>(pointer) >> 4);
    return static_cast<uint16_t>(programSegment + paragraphs);
}

// The segments of one row, and where they lie: an offset in the program segment, which holds the
// stack they are kept on.
struct RowSegments {
    uint16_t out = 0;
    uint16_t table = 0;
    uint16_t plane = 0;
};

struct RowStart {
    uint16_t texU = 0;
    uint16_t texV = 0;
    uint16_t stepU = 0;
    uint16_t stepV = 0;
    const RowSegments* segments = nullptr;
};

// Loads the segments and stepV, leaving DS last: from then on only registers are read. The
// pixel loop runs 32 pixels a pass; the output offset counts from 0 to 320. Restores DS, ES
// (which the compiled code takes to equal DS), FS and BP.
#define FLIGHT_REAL_MODE_ROW_BEGIN \
    "pushl %%ebp\n\t"              \
    "pushw %%fs\n\t"               \
    "pushw %%ds\n\t"               \
    "movw %%ax, %%bp\n\t"          \
    "movw (%%bx), %%es\n\t"        \
    "movw 2(%%bx), %%fs\n\t"       \
    "movw 4(%%bx), %%ds\n\t"       \
    "xorw %%di, %%di\n\t"          \
    "1:\n\t"                       \
    ".rept 16\n\t"

#define FLIGHT_REAL_MODE_ROW_END \
    "stosw\n\t"                  \
    ".endr\n\t"                  \
    "cmpw $320, %%di\n\t"        \
    "jb 1b\n\t"                  \
    "popw %%ds\n\t"              \
    "movw %%ds, %%ax\n\t"        \
    "movw %%ax, %%es\n\t"        \
    "popw %%fs\n\t"              \
    "popl %%ebp"

#define FLIGHT_REAL_MODE_FETCH(low_or_high) \
    "movw %%dx, %%bx\n\t"                   \
    "movb %%ch, %%bl\n\t"                   \
    "movb (%%bx), %%" low_or_high           \
    "\n\t"                                  \
    "addw %%si, %%cx\n\t"                   \
    "addw %%bp, %%dx\n\t"

#define FLIGHT_REAL_MODE_FETCH_SHADED(low_or_high) \
    "movw %%dx, %%bx\n\t"                          \
    "movb %%ch, %%bl\n\t"                          \
    "movzbw (%%bx), %%bx\n\t"                      \
    "movb %%fs:(%%bx), %%" low_or_high             \
    "\n\t"                                         \
    "addw %%si, %%cx\n\t"                          \
    "addw %%bp, %%dx\n\t"

inline uint16_t nearOffset(const void* pointer) {
    return static_cast<uint16_t>(reinterpret_cast<uintptr_t>(pointer));
}

// The registers a row starts with; BX points at its segments.
#define FLIGHT_REAL_MODE_ROW_OPERANDS(row)                                                         \
    : "c"(row.texU), "d"(row.texV), "S"(row.stepU), "a"(row.stepV), "b"(nearOffset(row.segments)), \
      "m"(*row.segments)                                                                          \
    : "edi", "memory", "cc"

inline void walkRowPlain(const RowStart& row) {
    asm volatile(FLIGHT_REAL_MODE_ROW_BEGIN FLIGHT_REAL_MODE_FETCH("al")
                     FLIGHT_REAL_MODE_FETCH("ah") FLIGHT_REAL_MODE_ROW_END
                 : FLIGHT_REAL_MODE_ROW_OPERANDS(row));
}

inline void walkRowShaded(const RowStart& row) {
    asm volatile(FLIGHT_REAL_MODE_ROW_BEGIN FLIGHT_REAL_MODE_FETCH_SHADED("al")
                     FLIGHT_REAL_MODE_FETCH_SHADED("ah") FLIGHT_REAL_MODE_ROW_END
                 : FLIGHT_REAL_MODE_ROW_OPERANDS(row));
}

#undef FLIGHT_REAL_MODE_ROW_BEGIN
#undef FLIGHT_REAL_MODE_ROW_END
#undef FLIGHT_REAL_MODE_FETCH
#undef FLIGHT_REAL_MODE_FETCH_SHADED
#undef FLIGHT_REAL_MODE_ROW_OPERANDS

struct alignas(16) DoubledPlane {
    uint8_t halves[2][TextureBlock::planeSize];
};

struct alignas(16) ShadeTable {
    uint8_t shaded[256];
};

// What the kernel keeps for the block and profile it draws: both planes doubled, and the pixel
// rule's tables of the depths drawn lately, one slot per low byte of the depth (the 200 rows of a
// frame have consecutive depths and so never share a slot).
struct RowCaches {
    DoubledPlane floor;
    DoubledPlane ceiling;
    ShadeTable table[256];
    int16_t depth[256];
    bool filled[256];
    bool unchanged[256];  // the rule leaves every texel as it is at that depth
    const void* profile;
    const TextureBlock* block;
};

// The 192 KiB lie past the data the compiled code reaches by 16-bit offsets (section .far_bss,
// placed last by the program's link), so they are reached through a pointer the compiler cannot
// fold into such an offset.
inline RowCaches farRowCaches __attribute__((section(".far_bss")));

inline RowCaches& rowCaches() {
    RowCaches* caches = &farRowCaches;
    asm("" : "+r"(caches));
    return *caches;
}

// One object per profile type, to tell whose tables the caches hold.
template <SceneProfile P>
inline constexpr char profileTag = 0;

inline void doublePlane(const uint8_t* plane, DoubledPlane& doubled) {
    for (uint32_t offset = 0; offset < TextureBlock::planeSize; ++offset) {
        doubled.halves[0][offset] = plane[offset];
        doubled.halves[1][offset] = plane[offset];
    }
}

template <SceneProfile P>
[[gnu::noinline]] void adoptBlock(RowCaches& caches, const TextureBlock& block) {
    doublePlane(block.floorPlane(), caches.floor);
    doublePlane(block.ceilingPlane(), caches.ceiling);
    for (bool& filled : caches.filled) {
        filled = false;
    }
    caches.profile = &profileTag<P>;
    caches.block = &block;
}

template <SceneProfile P>
[[gnu::noinline]] void makeShadeTable(RowCaches& caches, uint8_t slot, int16_t depth) {
    bool unchanged = true;
    uint8_t* shaded = caches.table[slot].shaded;
    for (int texel = 0; texel < 256; ++texel) {
        shaded[texel] = P::shadeTexel(static_cast<uint8_t>(texel), depth);
        unchanged = unchanged && shaded[texel] == texel;
    }
    caches.depth[slot] = depth;
    caches.filled[slot] = true;
    caches.unchanged[slot] = unchanged;
}

}  // namespace real_mode_rows

// One row of pixels, written left to right, as walkRow writes it: exactly screenWidth bytes at
// `out`. Returns false, having written nothing, where `out` is off a paragraph.
template <SceneProfile P>
inline bool drawRowRealMode(const TextureBlock& block, bool ceilingRow, uint16_t texU,
                            uint16_t texV, uint16_t stepU, uint16_t stepV, int16_t depth,
                            uint8_t* out) {
    using namespace real_mode_rows;
    if ((reinterpret_cast<uintptr_t>(out) & 15u) != 0) {
        return false;
    }
    RowCaches& caches = rowCaches();
    if (caches.profile != &profileTag<P> || caches.block != &block) {
        adoptBlock<P>(caches, block);
    }
    const auto slot = static_cast<uint8_t>(depth);
    if (!caches.filled[slot] || caches.depth[slot] != depth) {
        makeShadeTable<P>(caches, slot, depth);
    }
    const RowSegments segments = {segmentOf(out), segmentOf(&caches.table[slot]),
                                  segmentOf(ceilingRow ? &caches.ceiling : &caches.floor)};
    const RowStart row = {texU, texV, stepU, stepV, &segments};
    if (caches.unchanged[slot]) {
        walkRowPlain(row);
    } else {
        walkRowShaded(row);
    }
    return true;
}

#endif  // FLIGHT_REAL_MODE_ROWS
