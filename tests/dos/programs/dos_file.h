// File output of the DOS test programs: buffers in the program's own segment, one-line errors.
#pragma once

#include <cstdint>

#include "platform/dos/dos_services.h"

// Everything a test program hands to DOS (names, stack buffers) lies below 64 KiB of the
// program's segment, so its 16-bit offset is its address.
inline uint16_t nearOffset(const void* address) {
    return static_cast<uint16_t>(reinterpret_cast<uintptr_t>(address));
}

inline dos::FarPointer nearPointer(const void* address) {
    return {dos::programSegment(), nearOffset(address)};
}

inline bool writeAll(uint16_t handle, dos::FarPointer buffer, uint16_t count) {
    return dos::writeHandle(handle, buffer, count) == count;
}

// One line on standard error, then exit status 1.
[[noreturn]] inline void failWith(const char* message) {
    uint16_t length = 0;
    while (message[length] != '\0') {
        ++length;
    }
    dos::writeHandle(2, nearPointer(message), length);
    dos::writeHandle(2, nearPointer("\r\n"), 2);
    dos::terminate(1);
}
