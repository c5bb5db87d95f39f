// HOG.COM: stays resident in all but 32 KiB of its memory block, leaving too little free
// conventional memory for the programs that run after it.
#include <cstdint>

#include "platform/dos/dos_services.h"

int main() {
    constexpr uint16_t leftFree = 32 * 1024 / 16;  // paragraphs
    const auto keep =
        static_cast<uint16_t>(dos::memoryBlockEnd() - dos::programSegment() - leftFree);
    // INT 21h function 31h: terminate and stay resident, keeping DX paragraphs.
    asm volatile("int $0x21" : : "a"(uint16_t{0x3100}), "d"(keep) : "memory");
    return 1;
}
