// CPUCHECK.COM: feeds the start-up's processor check the flags that an 8086, a 286 and a 386 read
// back (no emulator here runs a processor older than the 386), writes the verdicts to
// CPUCHECK.TXT, one line each, then ends through the check's own refusal.
#include <cstdint>

#include "tests/dos/programs/dos_file.h"

extern "C" [[noreturn]] void dosRefuseProcessor();

namespace {

struct FlagsReadBack {
    const char* processor;
    uint16_t afterClearing;  // FLAGS read back after clearing bits 12..15
    uint16_t afterSetting;   // and after setting them
};

// Bit 1 always reads 1. An 8086 or 80186 keeps bits 12..15 set, a 286 in real mode keeps them
// clear, a 386 in real mode lets IOPL and NT (12..14) be set but never bit 15.
constexpr FlagsReadBack machines[] = {
    {"8086", 0xF002, 0xF002},
    {"286", 0x0002, 0x0002},
    {"386", 0x0002, 0x7002},
};

bool refuses(const FlagsReadBack& flags) {
    uint8_t carry = 0;
    asm volatile("callw dosClassifyProcessor\n\tsetc %0"
                 : "=q"(carry)
                 : "a"(flags.afterClearing), "b"(flags.afterSetting)
                 : "cc");
    return carry != 0;
}

}  // namespace

int main() {
    char text[64];
    uint16_t length = 0;
    for (const FlagsReadBack& flags : machines) {
        for (const char* at = flags.processor; *at != '\0'; ++at) {
            text[length++] = *at;
        }
        for (const char* at = refuses(flags) ? " refused\r\n" : " runs\r\n"; *at != '\0'; ++at) {
            text[length++] = *at;
        }
    }
    const int32_t file = dos::createFile(nearOffset("CPUCHECK.TXT"));
    if (file < 0 || !writeAll(static_cast<uint16_t>(file), nearPointer(text), length)) {
        failWith("CPUCHECK: cannot write CPUCHECK.TXT");
    }
    dos::closeHandle(static_cast<uint16_t>(file));
    dosRefuseProcessor();
}
