// A DAC entry as the window shows it: each component widened to 8 bits.
#pragma once

#include <cstdint>

#include "platform/platform.h"

// One pixel of the window's texture format, 0x00RRGGBB.
inline uint32_t windowPixel(uint8_t red, uint8_t green, uint8_t blue) {
    return static_cast<uint32_t>(widenComponent(red)) << 16 |
           static_cast<uint32_t>(widenComponent(green)) << 8 | widenComponent(blue);
}
