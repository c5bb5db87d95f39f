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

void WebPlatform::setDacEntry(uint8_t index, uint8_t red, uint8_t green, uint8_t blue) {
    // The DAC keeps 6 bits of each component; the page widens them to 8.
    pageSetDacEntry(index, red & 63u, green & 63u, blue & 63u);
}

void WebPlatform::presentFrame() {
    pagePresentFrame(frame_.data());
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
