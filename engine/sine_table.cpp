#include "engine/sine_table.h"

#include <cmath>

namespace {

// Round to nearest. Every sample lies at least 1.3e-4 away from a tie, so the tie rule never
// decides an entry and this matches any round-to-nearest.
int32_t roundToNearest(double value) {
    return static_cast<int32_t>(value < 0 ? value - 0.5 : value + 0.5);
}

}  // namespace

void buildSineTable(SineTable& table, SineArgument sineArgument) {
    for (int index = 0; index < 256; ++index) {
        const double sample = std::sin(sineArgument(index)) * 127.0;
        table.entries[index] = static_cast<int8_t>(roundToNearest(sample));
    }
}
