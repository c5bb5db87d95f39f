// What the compiler calls on its own in a freestanding build. Nothing here needs a maths unit:
// the sine table is made with the program.
#include <cstddef>
#include <cstdint>

#include "platform/dos/dos_services.h"

extern "C" {

void* memset(void* destination, int value, size_t count) {
    auto* out = static_cast<uint8_t*>(destination);
    for (size_t i = 0; i < count; ++i) {
        out[i] = static_cast<uint8_t>(value);
    }
    return destination;
}

void* memcpy(void* destination, const void* source, size_t count) {
    auto* out = static_cast<uint8_t*>(destination);
    const auto* in = static_cast<const uint8_t*>(source);
    for (size_t i = 0; i < count; ++i) {
        out[i] = in[i];
    }
    return destination;
}

// Called only through a vtable slot that has no override, which a correct program never does.
[[noreturn]] void __cxa_pure_virtual() {
    dos::terminate(255);
}

}  // extern "C"
