#include "platform/web/web_platform.h"

#include <cstddef>
#include <cstring>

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
    // Every pair with this entry on either side.
    for (size_t other = 0; other < palette_.size(); ++other) {
        pairColours_[index | other << 8] = palette_[index] | uint64_t{palette_[other]} << 32;
        pairColours_[other | size_t{index} << 8] = palette_[other] | uint64_t{palette_[index]}
                                                                         << 32;
    }
    pageSetDacEntry(index, r, g, b);
}

#if defined(__wasm_simd128__)
namespace {

// The colours of four pixels, whose index pairs are 16-bit lanes first and first + 1 of
// `indices`: each pair's two colours loaded straight into a 64-bit lane.
template <int first>
[[gnu::always_inline]] inline v128_t fourColours(v128_t indices, const uint64_t* pairs) {
    const v128_t left = wasm_v128_load64_zero(pairs + wasm_u16x8_extract_lane(indices, first));
    return wasm_v128_load64_lane(pairs + wasm_u16x8_extract_lane(indices, first + 1), left, 1);
}

}  // namespace
#endif

void WebPlatform::presentFrame() {
    // 16 pixels a step, so that the loop's bookkeeping is a small part of it.
    const uint64_t* pairs = pairColours_.data();
    for (size_t pixel = 0; pixel < frame_.size(); pixel += 16) {
        uint32_t* out = pixels_.data() + pixel;
#if defined(__wasm_simd128__)
        const v128_t indices = wasm_v128_load(frame_.data() + pixel);
        wasm_v128_store(out, fourColours<0>(indices, pairs));
        wasm_v128_store(out + 4, fourColours<2>(indices, pairs));
        wasm_v128_store(out + 8, fourColours<4>(indices, pairs));
        wasm_v128_store(out + 12, fourColours<6>(indices, pairs));
#else
#pragma GCC unroll 8
        for (size_t pair = 0; pair < 16; pair += 2) {
            uint16_t indices = 0;
            std::memcpy(&indices, frame_.data() + pixel + pair, sizeof indices);
            std::memcpy(out + pair, pairs + indices, sizeof(uint64_t));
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
