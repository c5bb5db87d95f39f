// The system's only trigonometry: 256 signed 8-bit samples of 127 x sine, built once at start-up.
// After start-up every angle is an index into this table, so nothing computes with floating point.
#pragma once

#include <cstdint>

struct SineTable {
    int8_t entries[256] = {};
};

// The scene's rule from table index (0..255) to an angle in radians.
using SineArgument = double (*)(int index);

// Fills entries 0..255 in index order with round(sin(sineArgument(i)) x 127). No sample lies
// near a rounding tie, so double precision gives every entry exactly.
void buildSineTable(SineTable& table, SineArgument sineArgument);

// Only the low 8 bits of the index select the entry, and the entry is always sign-extended:
// entry 128 of the pi table adds -3 to a sum, never 253.
inline int32_t sinAt(const SineTable& table, int32_t index) {
    return table.entries[static_cast<uint8_t>(index)];
}
