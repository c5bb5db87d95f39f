// Which row kernel draws a frame. One binary runs on every processor of its target: x86-64 builds
// carry the SSE2 and AVX2 kernels beside the portable one and pick the widest the processor runs,
// frame by frame; every other build (the 16-bit DOS program, WebAssembly) has the portable one
// only. All of them draw the same frames, byte for byte.
#pragma once

#include <cstdint>

#if defined(__x86_64__) && defined(__SSE2__)
#define FLIGHT_X86_ROW_KERNELS 1
#else
#define FLIGHT_X86_ROW_KERNELS 0
#endif

// Ordered by width: a path runs wherever every path above it does.
enum class RenderPath : uint8_t { scalar, sse2, avx2 };

inline constexpr RenderPath allRenderPaths[] = {RenderPath::scalar, RenderPath::sse2,
                                                RenderPath::avx2};

inline const char* renderPathName(RenderPath path) {
    switch (path) {
        case RenderPath::sse2:
            return "sse2";
        case RenderPath::avx2:
            return "avx2";
        case RenderPath::scalar:
            break;
    }
    return "scalar";
}

// The widest path this processor runs. SSE2 is part of x86-64 itself; AVX2 needs both the
// instructions and an operating system that saves the wide registers, which the compiler's
// processor check includes.
inline RenderPath widestRenderPath() {
#if FLIGHT_X86_ROW_KERNELS
    if (__builtin_cpu_supports("avx2")) {
        return RenderPath::avx2;
    }
    return RenderPath::sse2;
#else
    return RenderPath::scalar;
#endif
}

inline bool renderPathRuns(RenderPath path) {
    return static_cast<uint8_t>(path) <= static_cast<uint8_t>(widestRenderPath());
}
