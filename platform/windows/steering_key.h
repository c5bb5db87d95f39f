// The steering keys of key_steering.h on Windows, by their place on the keyboard as the key
// messages give it: the scan code in lParam bits 16-23, bit 24 for the keys whose codes come
// after an E0h byte. The arrows are the block's own (E0h); the keypad's, which send the same
// codes without it, do not steer, as on the Linux desktop.
#pragma once

#include <windows.h>

#include <cstdint>
#include <optional>

#include "platform/desktop/key_steering.h"

inline std::optional<SteeringKey> steeringKeyOf(LPARAM lParam) {
    const auto code = static_cast<uint8_t>((static_cast<uint64_t>(lParam) >> 16) & 0xFF);
    const bool extended = ((static_cast<uint64_t>(lParam) >> 24) & 1) != 0;
    if (extended) {
        switch (code) {
            case 0x4B:
                return SteeringKey::left;
            case 0x4D:
                return SteeringKey::right;
            case 0x48:
                return SteeringKey::up;
            case 0x50:
                return SteeringKey::down;
            default:
                return std::nullopt;
        }
    }
    switch (code) {
        case 0x1E:
            return SteeringKey::leftButton;
        case 0x1F:
            return SteeringKey::middleButton;
        case 0x20:
            return SteeringKey::rightButton;
        default:
            return std::nullopt;
    }
}
