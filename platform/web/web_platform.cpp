#include "platform/web/web_platform.h"

#include <cstddef>

#include "platform/web/page_imports.h"

#if defined(__wasm_simd128__)
#include <wasm_simd128.h>
#endif

// The page writes a reading as two little-endian 16-bit counts at these offsets.
static_assert(sizeof(MouseMotion) == 4 && offsetof(MouseMotion, vertical) == 2);

void WebPlatform::setGraphicsMode() {
    frame_.fill(0);
    pageSetGraphicsMode(programName_);
}

void WebPlatform::setTextMode() {
    pageSetTextMode();
}

// WebAssembly is little-endian: the first byte of a word in memory is its low byte.
void WebPlatform::setDacEntry(uint8_t index, uint8_t red, uint8_t green, uint8_t blue) {
    // The DAC keeps 6 bits of each component; both tables widen them to 8.
    const auto r = static_cast<uint8_t>(red & 63u);
    const auto g = static_cast<uint8_t>(green & 63u);
    const auto b = static_cast<uint8_t>(blue & 63u);
    palette_[index] = uint32_t{widenComponent(r)} | uint32_t{widenComponent(g)} << 8 |
                      uint32_t{widenComponent(b)} << 16 | 0xFF000000u;
    pageSetDacEntry(index, r, g, b);
}

#if defined(__wasm_simd128__)
namespace {

// The colours of four pixels, whose indices are lanes first.. of `indices`: each loaded straight
// into its lane.
template <int first>
[[gnu::always_inline]] inline v128_t fourColours(v128_t indices, const uint32_t* palette) {
    v128_t colours = wasm_i32x4_splat(0);
    colours = wasm_v128_load32_lane(palette + wasm_u8x16_extract_lane(indices, first), colours, 0);
    colours =
        wasm_v128_load32_lane(palette + wasm_u8x16_extract_lane(indices, first + 1), colours, 1);
    colours =
        wasm_v128_load32_lane(palette + wasm_u8x16_extract_lane(indices, first + 2), colours, 2);
    colours =
        wasm_v128_load32_lane(palette + wasm_u8x16_extract_lane(indices, first + 3), colours, 3);
    return colours;
}

}  // namespace
#endif

void WebPlatform::presentFrame() {
    // 16 pixels a step, so that the loop's bookkeeping is a small part of it.
    for (size_t pixel = 0; pixel < frame_.size(); pixel += 16) {
#if defined(__wasm_simd128__)
        const v128_t indices = wasm_v128_load(frame_.data() + pixel);
        uint32_t* out = pixels_.data() + pixel;
        wasm_v128_store(out, fourColours<0>(indices, palette_.data()));
        wasm_v128_store(out + 4, fourColours<4>(indices, palette_.data()));
        wasm_v128_store(out + 8, fourColours<8>(indices, palette_.data()));
        wasm_v128_store(out + 12, fourColours<12>(indices, palette_.data()));
#else
#pragma GCC unroll 16
        for (size_t k = 0; k < 16; ++k) {
            pixels_[pixel + k] = palette_[frame_[pixel + k]];
        }
#endif
    }
    pagePresentFrame(frame_.data(), pixels_.data());
}

MouseMotion WebPlatform::readMouseMotion() {
    MouseMotion motion;
    pageReadMouseMotion(&motion);
    return motion;
}

// The page hands over values of the device's width; the casts keep exactly those bits.
uint16_t WebPlatform::readMouseButtons() {
    return static_cast<uint16_t>(pageReadMouseButtons());
}

uint8_t WebPlatform::readScanCode() {
    return static_cast<uint8_t>(pageReadScanCode());
}

void WebPlatform::exitProgram(uint8_t status) {
    pageExitProgram(status);
}
