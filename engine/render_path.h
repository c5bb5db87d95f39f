// Which row kernel draws a frame. One binary runs on every processor of its target: x86-64 builds
// carry the SSE2 and AVX2 kernels beside the portable one and pick the widest the processor runs,
// frame by frame. WebAssembly comes as two modules: one built with SIMD128 carries that kernel,
// the other (for a browser without SIMD) the portable one only; the page picks the module. The
// 16-bit DOS program has the portable one only. All of them draw the same frames, byte for byte.
#pragma once

#include <cstdint>

#if defined(__x86_64__) && defined(__SSE2__)
#define FLIGHT_X86_ROW_KERNELS 1
#else
#define FLIGHT_X86_ROW_KERNELS 0
#endif

#if defined(__wasm_simd128__)
#define FLIGHT_WASM_ROW_KERNELS 1
#else
#define FLIGHT_WASM_ROW_KERNELS 0
#endif

#define FLIGHT_VECTOR_ROW_KERNELS (FLIGHT_X86_ROW_KERNELS || FLIGHT_WASM_ROW_KERNELS)

// The x86-64 paths are ordered by width: one runs wherever every x86-64 path before it does.
// simd128 is WebAssembly's only vector path.
enum class RenderPath : uint8_t { scalar, sse2, avx2, simd128 };

inline constexpr RenderPath allRenderPaths[] = {RenderPath::scalar, RenderPath::sse2,
                                                RenderPath::avx2, RenderPath::simd128};

inline const char* renderPathName(RenderPath path) {
    switch (path) {
        case RenderPath::sse2:
            return "sse2";
        case RenderPath::avx2:
            return "avx2";
        case RenderPath::simd128:
            return "simd128";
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
#elif FLIGHT_WASM_ROW_KERNELS
    return RenderPath::simd128;
#else
    return RenderPath::scalar;
#endif
}

inline bool renderPathRuns(RenderPath path) {
    switch (path) {
        case RenderPath::scalar:
            return true;
        case RenderPath::sse2:
        case RenderPath::avx2:
            return FLIGHT_X86_ROW_KERNELS &&
                   static_cast<uint8_t>(path) <= static_cast<uint8_t>(widestRenderPath());
        case RenderPath::simd128:
            return FLIGHT_WASM_ROW_KERNELS;
    }
    return false;
}
