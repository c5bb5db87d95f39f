/*
 * Fills the table with the library's sine, scaled so that each rounded sample fits int8_t.
 */
#include "engine/sine_table.h"

#include <cmath>

void buildSineTable(SineTable& table, SineArgument sineArgument) {
    for (int index = 0; index < 256; ++index) {
        const double sample = std::sin(sineArgument(index)) * 127.0;
        table.entries[index] = static_cast<int8_t>(roundSample(sample));
    }
}
