// The machine's services as the DOS programs call them: video BIOS, VGA DAC ports and display
// memory, the mouse driver, the keyboard controller and DOS itself. One small wrapper each, so
// every instruction that touches the machine is in this file.
//
// Registers a service returns in are outputs, the rest it is documented to keep. Old video BIOSes
// destroy BP, SI and DI in some functions, so the mode switch saves or gives up all of them.
#pragma once

#include <cstdint>

namespace dos {

// INT 10h function 00h: set video mode (13h: 320 x 200, 256 colours, screen cleared; 03h: text).
inline void setVideoMode(uint8_t mode) {
    uint16_t ax = mode;  // AH = 00h
    asm volatile("pushl %%ebp\n\tint $0x10\n\tpopl %%ebp"
                 : "+a"(ax)
                 :
                 : "ebx", "ecx", "edx", "esi", "edi", "memory", "cc");
}

inline void writePort(uint16_t port, uint8_t value) {
    asm volatile("outb %0, %1" : : "a"(value), "d"(port) : "memory");
}

inline uint8_t readPort(uint16_t port) {
    uint8_t value = 0;
    asm volatile("inb %1, %0" : "=a"(value) : "d"(port) : "memory");
    return value;
}

// VGA DAC: an index written to 3C8h, then red, green, blue (6 bits each) to 3C9h.
inline void writeDacEntry(uint8_t index, uint8_t red, uint8_t green, uint8_t blue) {
    writePort(0x3C8, index);
    writePort(0x3C9, red);
    writePort(0x3C9, green);
    writePort(0x3C9, blue);
}

// The keyboard controller's data port: the last byte the keyboard sent. Reading it takes nothing
// out of the BIOS keyboard buffer.
inline uint8_t readKeyboardData() {
    return readPort(0x60);
}

// INT 16h functions 01h (is a key waiting? ZF clear if so) and 00h (take it): the BIOS
// keyboard buffer, which the keyboard interrupt fills with every key typed while a program runs.
inline bool keyWaiting() {
    uint16_t ax = 0x0100;
    uint8_t none = 0;
    asm volatile("int $0x16\n\tsetz %1" : "+a"(ax), "=qm"(none) : : "memory", "cc");
    return none == 0;
}

inline void takeKey() {
    uint16_t ax = 0x0000;
    asm volatile("int $0x16" : "+a"(ax) : : "memory", "cc");
}

struct MouseCounts {
    uint16_t horizontal = 0;
    uint16_t vertical = 0;
};

// INT 33h function 0Bh: motion counts since the previous call (CX right, DX toward the user).
inline MouseCounts readMouseMotionCounters() {
    uint16_t ax = 0x0B;
    MouseCounts counts;
    asm volatile("int $0x33"
                 : "+a"(ax), "=c"(counts.horizontal), "=d"(counts.vertical)
                 :
                 : "memory", "cc");
    return counts;
}

// INT 33h function 03h: button mask in BX; the pointer position in CX, DX is not used.
inline uint16_t readMouseButtonMask() {
    uint16_t ax = 0x03;
    uint16_t buttons = 0;
    asm volatile("int $0x33" : "+a"(ax), "=b"(buttons) : : "ecx", "edx", "memory", "cc");
    return buttons;
}

// INT 21h function 4Ch: end the program with an exit status.
[[noreturn]] inline void terminate(uint8_t status) {
    const auto ax = static_cast<uint16_t>(0x4C00 | status);
    asm volatile("int $0x21" : : "a"(ax) : "memory");
    __builtin_unreachable();
}

// A real-mode address: DOS takes buffers as segment and 16-bit offset.
struct FarPointer {
    uint16_t segment = 0;
    uint16_t offset = 0;
};

inline constexpr int16_t dosError = -1;

// INT 21h functions 3Fh (read) and 40h (write) on a file handle, with the buffer anywhere in
// the first megabyte. Returns the count moved or dosError.
inline int32_t transferHandle(uint8_t function, uint16_t handle, FarPointer buffer,
                              uint16_t count) {
    auto ax = static_cast<uint16_t>(function << 8);
    uint16_t flags = 0;
    asm volatile(
        "pushw %%ds\n\tmovw %[segment], %%ds\n\tint $0x21\n\tpopw %%ds\n\t"
        "sbbw %[flags], %[flags]"
        : "+a"(ax), [flags] "=r"(flags)
        : "b"(handle), "c"(count), "d"(buffer.offset), [segment] "r"(buffer.segment)
        : "memory", "cc");
    return flags != 0 ? dosError : int32_t{ax};
}

inline int32_t writeHandle(uint16_t handle, FarPointer buffer, uint16_t count) {
    return transferHandle(0x40, handle, buffer, count);
}

// The segment the program runs in: CS = DS = ES = SS for a .COM program.
inline uint16_t programSegment() {
    uint16_t segment = 0;
    asm volatile("movw %%cs, %0" : "=r"(segment));
    return segment;
}

// Offset 2 of the program segment prefix: the first segment past the program's memory block.
inline uint16_t memoryBlockEnd() {
    uint16_t blockEnd = 0;
    asm volatile("movw %%ds:2, %0" : "=r"(blockEnd));
    return blockEnd;
}

// The length of a zero-terminated text, for the handle writes that take a count.
inline uint16_t textLength(const char* text) {
    uint16_t length = 0;
    while (text[length] != '\0') {
        ++length;
    }
    return length;
}

// A linear address as a plain pointer. In flat real mode every data segment keeps the program
// segment as its base with a 4 GiB limit, so the pointer is the address less that base; the
// 32-bit subtraction wraps for addresses below the program, which the CPU's address sum undoes.
inline uint8_t* linearPointer(uint32_t linearAddress) {
    const uint32_t base = uint32_t{programSegment()} * 16u;
    return reinterpret_cast<uint8_t*>(static_cast<uintptr_t>(linearAddress - base));
}

inline constexpr uint32_t displayMemoryAddress = 0xA0000;  // segment A000h

}  // namespace dos
