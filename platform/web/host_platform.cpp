// The browser build's platform, and the memory where the host script keeps the program's call
// stack while the program waits for the next animation frame.
#include <cstdint>

#include "platform/host_platform.h"
#include "platform/web/web_platform.h"

Platform& hostPlatform(const char* programName) {
    static WebPlatform platform(programName);
    return platform;
}

namespace {

// Binaryen's asyncify saves the suspended frames here. Its header holds where the next byte goes
// and where the area ends; the host script reads it once and puts it back before every
// suspension. The engine's frames between the entry point and presentFrame need a few hundred
// bytes; asyncify traps rather than write past the end.
struct UnwindArea {
    uint8_t* next;
    uint8_t* end;
    uint8_t bytes[4096];
};

UnwindArea unwindArea = {unwindArea.bytes, unwindArea.bytes + sizeof unwindArea.bytes, {}};

}  // namespace

extern "C" __attribute__((export_name("unwindArea"))) UnwindArea* exportedUnwindArea() {
    return &unwindArea;
}
