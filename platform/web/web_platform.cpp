#include "platform/web/web_platform.h"

#include <cstddef>

#include "platform/web/page_imports.h"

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

void WebPlatform::presentFrame() {
    // 16 pixels a step, so that the loop's bookkeeping is a small part of it.
    for (size_t pixel = 0; pixel < frame_.size(); pixel += 16) {
#pragma GCC unroll 16
        for (size_t k = 0; k < 16; ++k) {
            pixels_[pixel + k] = palette_[frame_[pixel + k]];
        }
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
