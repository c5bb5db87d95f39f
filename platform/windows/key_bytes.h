// The byte a PC keyboard's controller port holds after a key message, from what Windows hands
// over: the key's scan-code-set-1 make code is lParam bits 16-23 (an E0h-prefixed key ends in
// the same byte, and bit 24 marks it), released the make code + 128. Two keys send sequences of
// their own: Print Screen (E0 2A E0 37, released E0 B7 E0 AA) and Pause (E1 1D 45 E1 9D C5
// when pressed, nothing when released).
#pragma once

#include <windows.h>

#include <cstdint>

// 0: the message leaves the port as it was.
inline uint8_t keyByte(WPARAM virtualKey, LPARAM lParam, bool released) {
    if (virtualKey == VK_PAUSE) {
        return released ? 0 : 0xC5;
    }
    if (virtualKey == VK_SNAPSHOT) {
        return released ? 0xAA : 0x37;
    }
    const auto makeCode = static_cast<uint8_t>((static_cast<uint64_t>(lParam) >> 16) & 0x7F);
    if (makeCode == 0) {
        return 0;
    }
    return released ? static_cast<uint8_t>(makeCode | 0x80) : makeCode;
}
