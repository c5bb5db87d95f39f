// A DAC entry as the window shows it. The DAC keeps 6 bits of each component; the window's
// 8 bits repeat the top bits in the bottom ones, so 0 stays black and 63 becomes full 255.
#pragma once

#include <cstdint>

inline uint8_t widenedComponent(uint8_t value) {
    const auto sixBits = static_cast<uint8_t>(value & 63);
    return static_cast<uint8_t>((sixBits << 2) | (sixBits >> 4));
}
