// DISPLAY.COM: writes DISPLAY.TXT with the display state a program left behind: the BIOS video
// mode byte at 0040h:0049h as two hex digits and the number of keys waiting in the BIOS
// keyboard buffer ("mode 03 keys 0"), then, in text mode, the 25 rows of the screen.
#include <cstdint>

#include "platform/dos/dos_services.h"
#include "tests/dos/programs/dos_file.h"

int main() {
    const uint8_t mode = *dos::linearPointer(0x449);
    constexpr char hex[] = "0123456789ABCDEF";
    char text[8 + 25 * 82];
    uint16_t length = 0;
    for (const char* at = "mode "; *at != '\0'; ++at) {
        text[length++] = *at;
    }
    text[length++] = hex[mode >> 4];
    text[length++] = hex[mode & 15];
    // The buffer's words run from the offset at 0040h:0080h to the one at 0040h:0082h; the
    // keyboard interrupt stores at the tail (001Ch), INT 16h takes from the head (001Ah).
    const auto word = [](uint32_t address) {
        const uint8_t* at = dos::linearPointer(address);
        return static_cast<uint16_t>(at[0] | at[1] << 8);
    };
    const uint16_t head = word(0x41A);
    const uint16_t tail = word(0x41C);
    const auto size = static_cast<uint16_t>(word(0x482) - word(0x480));
    const auto keys = static_cast<uint16_t>((tail + size - head) % size / 2);
    for (const char* at = " keys "; *at != '\0'; ++at) {
        text[length++] = *at;
    }
    if (keys >= 10) {
        text[length++] = static_cast<char>('0' + keys / 10);
    }
    text[length++] = static_cast<char>('0' + keys % 10);
    text[length++] = '\r';
    text[length++] = '\n';
    if (mode == 0x03) {
        // Text memory at B8000h: a character and an attribute byte per cell, 80 cells a row.
        const uint8_t* cells = dos::linearPointer(0xB8000);
        for (int row = 0; row < 25; ++row) {
            for (int column = 0; column < 80; ++column) {
                text[length++] = static_cast<char>(cells[2 * (row * 80 + column)]);
            }
            text[length++] = '\r';
            text[length++] = '\n';
        }
    }
    const int32_t file = dos::createFile(nearOffset("DISPLAY.TXT"));
    if (file < 0 || !writeAll(static_cast<uint16_t>(file), nearPointer(text), length)) {
        failWith("DISPLAY: cannot write DISPLAY.TXT");
    }
    dos::closeHandle(static_cast<uint16_t>(file));
    return 0;
}
