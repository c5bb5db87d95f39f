// The row kernel of 16-bit x86 real mode (the DOS build): one row of 320 pixels, drawing exactly
// what drawRow draws, in 16-bit code with every quantity in a register.
//
// The plane is a segment of its own in DS and the row's output one in ES, so a texel's address
// is its offset in the plane, formed in BX from the high bytes of texV (masked to the plane's
// 128 rows) and texU, and the pixels go out in pairs as word stores. Per pixel that is six
// instructions and half a store, none with an operand- or address-size prefix:
//
//     mov bx, dx          ; texV
//     and bh, 7Fh         ; its row
//     mov bl, ch          ; texU's column
//     mov al, [bx]        ; the texel
//     add cx, si          ; texU += stepU
//     add dx, bp          ; texV += stepV
//
// A scene's pixel rule depends on the texel and the row's depth alone, so for one depth it is a
// table of 256 bytes; such a table, paragraph-aligned, is a segment of its own in FS, and shading
// is two more instructions (the texel into BX, then the table's byte at BX). Rows whose table
// leaves every texel as it is take the plain loop. The tables of the depths a frame draws are
// kept from frame to frame: a still horizon builds none, a moving one a few rows' worth.
//
// The pointers this kernel is given are offsets from the program segment (CS = DS = SS), which
// in flat real mode reach the whole first megabyte; each becomes a segment and offset 0, so the
// plane, the table and the output row must start on a paragraph. Where one does not, the row is
// drawn by the portable loop.
#pragma once

#if FLIGHT_REAL_MODE_ROWS

#include <cstdint>

#include "engine/scene_profile.h"
#include "platform/platform.h"

namespace real_mode_rows {

// The linear address of a pointer: the program segment's base plus the pointer, wrapping at
// 32 bits for addresses below the program as the processor's address sum does.
inline uint32_t linearAddress(const void* pointer) {
    uint16_t programSegment = 0;
    asm("movw %%cs, %0" : "=r"(programSegment));
    return (uint32_t{programSegment} << 4) + static_cast<uint32_t>(reinterpret_cast<uintptr_t>(pointer));
}

inline bool onParagraph(const void* pointer) {
    return (linearAddress(pointer) & 15u) == 0;
}

inline uint16_t segmentOf(const void* pointer) {
    return static_cast<uint16_t>(linearAddress(pointer) >> 4);
}

// The segments of one row: its output, its plane and its pixel rule's table.
struct RowSegments {
    uint16_t out = 0;
    uint16_t table = 0;
    uint16_t plane = 0;
};

// The start point and steps of a row, and where its segments lie: its offset in the program
// segment, which holds the stack this is kept on.
struct RowStart {
    uint16_t texU = 0;
    uint16_t texV = 0;
    uint16_t stepU = 0;
    uint16_t stepV = 0;
    const RowSegments* segments = nullptr;
};

inline uint16_t nearOffset(const void* pointer) {
    return static_cast<uint16_t>(reinterpret_cast<uintptr_t>(pointer));
}

// Loads the segments and stepV, leaving DS last: from then on only registers are read. The
// pixel loop runs 16 pixels a pass; the output offset counts from 0 to 320. Restores DS, ES
// (which the compiled code takes to equal DS), FS and BP.
#define FLIGHT_REAL_MODE_ROW_BEGIN                                                                \
    "pushl %%ebp\n\t"                                                                             \
    "pushw %%fs\n\t"                                                                              \
    "pushw %%ds\n\t"                                                                              \
    "movw %%ax, %%bp\n\t"                                                                         \
    "movw (%%bx), %%es\n\t"                                                                       \
    "movw 2(%%bx), %%fs\n\t"                                                                      \
    "movw 4(%%bx), %%ds\n\t"                                                                      \
    "xorw %%di, %%di\n\t"                                                                         \
    "1:\n\t"                                                                                      \
    ".rept 8\n\t"

#define FLIGHT_REAL_MODE_ROW_END                                                                  \
    "stosw\n\t"                                                                                   \
    ".endr\n\t"                                                                                   \
    "cmpw $320, %%di\n\t"                                                                         \
    "jb 1b\n\t"                                                                                   \
    "popw %%ds\n\t"                                                                               \
    "movw %%ds, %%ax\n\t"                                                                         \
    "movw %%ax, %%es\n\t"                                                                         \
    "popw %%fs\n\t"                                                                               \
    "popl %%ebp"

#define FLIGHT_REAL_MODE_FETCH(low_or_high)                                                       \
    "movw %%dx, %%bx\n\t"                                                                         \
    "andb $0x7F, %%bh\n\t"                                                                        \
    "movb %%ch, %%bl\n\t"                                                                         \
    "movb (%%bx), %%" low_or_high "\n\t"                                                          \
    "addw %%si, %%cx\n\t"                                                                         \
    "addw %%bp, %%dx\n\t"

#define FLIGHT_REAL_MODE_FETCH_SHADED(low_or_high)                                                \
    "movw %%dx, %%bx\n\t"                                                                         \
    "andb $0x7F, %%bh\n\t"                                                                        \
    "movb %%ch, %%bl\n\t"                                                                         \
    "movzbw (%%bx), %%bx\n\t"                                                                     \
    "movb %%fs:(%%bx), %%" low_or_high "\n\t"                                                     \
    "addw %%si, %%cx\n\t"                                                                         \
    "addw %%bp, %%dx\n\t"

inline void walkRowPlain(const RowStart& row) {
    asm volatile(FLIGHT_REAL_MODE_ROW_BEGIN FLIGHT_REAL_MODE_FETCH("al")
                     FLIGHT_REAL_MODE_FETCH("ah") FLIGHT_REAL_MODE_ROW_END
                 :
                 : "c"(row.texU), "d"(row.texV), "S"(row.stepU), "a"(row.stepV),
                   "b"(nearOffset(row.segments)), "m"(*row.segments)
                 : "edi", "memory", "cc");
}

inline void walkRowShaded(const RowStart& row) {
    asm volatile(FLIGHT_REAL_MODE_ROW_BEGIN FLIGHT_REAL_MODE_FETCH_SHADED("al")
                     FLIGHT_REAL_MODE_FETCH_SHADED("ah") FLIGHT_REAL_MODE_ROW_END
                 :
                 : "c"(row.texU), "d"(row.texV), "S"(row.stepU), "a"(row.stepV),
                   "b"(nearOffset(row.segments)), "m"(*row.segments)
                 : "edi", "memory", "cc");
}

#undef FLIGHT_REAL_MODE_ROW_BEGIN
#undef FLIGHT_REAL_MODE_ROW_END
#undef FLIGHT_REAL_MODE_FETCH
#undef FLIGHT_REAL_MODE_FETCH_SHADED

// The pixel rule's tables of the depths drawn lately, one slot per low byte of the depth: the
// 200 rows of a frame have consecutive depths and so never share a slot. Every table belongs to
// one profile; a frame of another profile starts afresh.
struct alignas(16) ShadeTable {
    uint8_t shaded[256];
};

struct ShadeTables {
    ShadeTable table[256];
    int16_t depth[256];
    bool filled[256];
    bool unchanged[256];  // the rule leaves every texel as it is at that depth
    const void* profile;
};

// The 64 KiB of tables lie past the data the compiled code reaches by 16-bit offsets (section
// .far_bss, placed last by the program's link), so they are reached through a pointer the
// compiler cannot fold into such an offset.
inline ShadeTables farShadeTables __attribute__((section(".far_bss")));

inline ShadeTables& shadeTables() {
    ShadeTables* tables = &farShadeTables;
    asm("" : "+r"(tables));
    return *tables;
}

// Which profile the tables were made for: one object per profile type.
template <SceneProfile P>
inline constexpr char profileTag = 0;

// The slot of the row's depth, its table made if it is not yet.
template <SceneProfile P>
inline uint8_t shadeSlot(int16_t depth) {
    ShadeTables& slots = shadeTables();
    if (slots.profile != &profileTag<P>) {
        for (bool& filled : slots.filled) {
            filled = false;
        }
        slots.profile = &profileTag<P>;
    }
    const auto slot = static_cast<uint8_t>(depth);
    if (!slots.filled[slot] || slots.depth[slot] != depth) {
        bool unchanged = true;
        uint8_t* shaded = slots.table[slot].shaded;
        for (int texel = 0; texel < 256; ++texel) {
            shaded[texel] = P::shadeTexel(static_cast<uint8_t>(texel), depth);
            unchanged = unchanged && shaded[texel] == texel;
        }
        slots.depth[slot] = depth;
        slots.filled[slot] = true;
        slots.unchanged[slot] = unchanged;
    }
    return slot;
}

}  // namespace real_mode_rows

// One row of pixels, written left to right, as walkRow writes it: exactly screenWidth bytes at
// `out`. Returns false, having written nothing, where a pointer is off a paragraph.
template <SceneProfile P>
inline bool drawRowRealMode(const uint8_t* plane, uint16_t texU, uint16_t texV, uint16_t stepU,
                            uint16_t stepV, int16_t depth, uint8_t* out) {
    using namespace real_mode_rows;
    ShadeTables& tables = shadeTables();
    const uint8_t slot = shadeSlot<P>(depth);
    const ShadeTable& table = tables.table[slot];
    if (!onParagraph(plane) || !onParagraph(out) || !onParagraph(&table)) {
        return false;
    }
    const RowSegments segments = {segmentOf(out), segmentOf(&table), segmentOf(plane)};
    const RowStart row = {texU, texV, stepU, stepV, &segments};
    if (tables.unchanged[slot]) {
        walkRowPlain(row);
    } else {
        walkRowShaded(row);
    }
    return true;
}

#endif  // FLIGHT_REAL_MODE_ROWS
