// One colour component made from the sine table: the sample at (k x x) mod 256, divided by 4
// toward zero and raised by 31, a value in 0..62. Samples -3..3 all give 31, so each wave has a
// short flat step at its middle value.
#pragma once

#include <cstdint>

#include "engine/sine_table.h"

inline uint8_t paletteWave(const SineTable& sine, uint16_t k, uint8_t x) {
    return static_cast<uint8_t>(sinAt(sine, k * x) / 4 + 31);
}
