// The system's only trigonometry: 256 signed 8-bit samples of 127 x sine, built once at start-up.
// After start-up every angle is an index into this table, so nothing computes with floating point.
#pragma once

#include <cstdint>
#include <numbers>

struct SineTable {
    int8_t entries[256] = {};
};

// The scene's rule from table index (0..255) to an angle in radians.
using SineArgument = double (*)(int index);

// Fills entries 0..255 in index order with round(sin(sineArgument(i)) x 127). No sample lies
// near a rounding tie, so double precision gives every entry exactly.
void buildSineTable(SineTable& table, SineArgument sineArgument);

// Round to nearest. Every sample lies at least 1.3e-4 away from a tie, so the tie rule never
// decides an entry and this matches any round-to-nearest.
constexpr int32_t roundSample(double value) {
    return static_cast<int32_t>(value < 0 ? value - 0.5 : value + 0.5);
}

// The sine as the compiler can work it out while it builds a program: the angle brought into
// -pi..pi, then the Taylor series until its terms no longer change the sum. For the angles of the
// sine rules (0..6.32) it lies within 1e-14 of the library's sine, far inside the 1.3e-4 that
// keeps every sample from a rounding tie.
constexpr double seriesSine(double angle) {
    constexpr double pi = std::numbers::pi;
    while (angle > pi) {
        angle -= 2 * pi;
    }
    while (angle < -pi) {
        angle += 2 * pi;
    }
    double term = angle;
    double sum = angle;
    for (int k = 1; sum + term != sum; ++k) {
        term *= -angle * angle / ((2 * k) * (2 * k + 1));
        sum += term;
    }
    return sum;
}

// The table of a rule whose values are constants, with the series sine: made while the program
// is built, so that a program needs no maths unit.
constexpr SineTable seriesSineTable(SineArgument sineArgument) {
    SineTable table;
    for (int index = 0; index < 256; ++index) {
        table.entries[index] =
            static_cast<int8_t>(roundSample(seriesSine(sineArgument(index)) * 127.0));
    }
    return table;
}

// The start-up step of a program. Builds that run without a maths unit (the DOS programs, for any
// 386) copy the table made with the program; every other build computes it as buildSineTable
// does. Both give the same 256 entries.
template <SineArgument sineArgument>
void buildSineTable(SineTable& table) {
#if FLIGHT_NO_MATHS_UNIT
    static constexpr SineTable built = seriesSineTable(sineArgument);
    table = built;
#else
    buildSineTable(table, sineArgument);
#endif
}

// Only the low 8 bits of the index select the entry, and the entry is always sign-extended:
// entry 128 of the pi table adds -3 to a sum, never 253.
inline int32_t sinAt(const SineTable& table, int32_t index) {
    return table.entries[static_cast<uint8_t>(index)];
}
