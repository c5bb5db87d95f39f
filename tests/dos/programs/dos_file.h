// The services of the machine that only the DOS test programs use (files, the DAC read back)
// and their file output: buffers in the program's own segment, one-line errors.
#pragma once

#include <cstdint>

#include "platform/dos/dos_services.h"

namespace dos {

// Reading back: an index written to 3C7h, then red, green, blue from 3C9h.
inline void readDacEntry(uint8_t index, uint8_t& red, uint8_t& green, uint8_t& blue) {
    writePort(0x3C7, index);
    red = readPort(0x3C9);
    green = readPort(0x3C9);
    blue = readPort(0x3C9);
}

inline int32_t readHandle(uint16_t handle, FarPointer buffer, uint16_t count) {
    return transferHandle(0x3F, handle, buffer, count);
}

// INT 21h functions 3Ch (create, truncating), 3Dh (open; mode in AL) with an ASCIZ name in the
// program's segment. Returns the handle or dosError.
inline int32_t openFile(uint16_t function, uint16_t nameOffset) {
    uint16_t ax = function;
    uint16_t flags = 0;
    asm volatile("int $0x21\n\tsbbw %[flags], %[flags]"
                 : "+a"(ax), [flags] "=r"(flags)
                 : "c"(uint16_t{0}), "d"(nameOffset)
                 : "memory", "cc");
    return flags != 0 ? dosError : int32_t{ax};
}

inline int32_t createFile(uint16_t nameOffset) {
    return openFile(0x3C00, nameOffset);
}
inline int32_t openFileForReading(uint16_t nameOffset) {
    return openFile(0x3D00, nameOffset);
}

// INT 21h function 3Eh: close a file handle.
inline void closeHandle(uint16_t handle) {
    uint16_t ax = 0x3E00;
    asm volatile("int $0x21" : "+a"(ax) : "b"(handle) : "memory", "cc");
}

}  // namespace dos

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
    dos::writeHandle(2, nearPointer(message), dos::textLength(message));
    dos::writeHandle(2, nearPointer("\r\n"), 2);
    dos::terminate(1);
}
