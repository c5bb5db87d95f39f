// What the compiler calls on its own in a freestanding build, and the one function of the
// standard library the engine uses: the sine, from the x87 unit.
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

// FSIN is exact enough for every argument the sine rules produce (|x| < 7): rounded to the
// table's 8 bits it gives the same 256 samples as the host's library.
double sin(double x) {
    double result = 0;
    asm("fsin" : "=t"(result) : "0"(x));
    return result;
}

}  // extern "C"
