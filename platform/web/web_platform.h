// The browser platform: the 320 x 200 screen is a canvas on the program's page, mouse and
// keyboard are the page's pointer-lock and key events. The palette is kept here as well as on the
// page: presentFrame turns the frame into RGBA pixels in the module's memory, which the canvas
// takes as they are (no copy, no conversion in the page's script), two pixels at a time through a
// table of every pair of colours. The program's loop runs unchanged; presentFrame suspends it
// until the next animation frame.
//
// SUPPORTS  the canvas at 4:3 with sharp pixels and a fullscreen control; the mouse through
//           pointer lock; every key as its set-1 bytes (host/scan_codes.js, the desktop's
//           table); touch (drags steer, hold buttons for the mouse buttons and Esc); gamepads;
//           the arrow keys and A, S, D; recording a flight, sharing it as a link or a script
//           file, and replaying one.
// DIFFERS   paced by animation frames at the pass rate; the browser keeps the first Esc while
//           the pointer is locked (a second one reaches the program); text mode blanks the
//           canvas, and the program's end is a notice on the page, not a closed window; writes
//           no file of its own (a script is downloaded by the browser).
// READS     the page's address: ?rate=N or ?rate=display (as FLIGHT_PASS_RATE), ?embed (the
//           picture alone, for an iframe), ?test (the test hook), and a #flight.1... fragment
//           (a shared flight to replay).
#pragma once

#include <array>
#include <cstdint>

#include "platform/platform.h"

class WebPlatform final : public Platform {
  public:
    explicit WebPlatform(const char* programName) : programName_(programName) {}

    void setGraphicsMode() override;
    void setTextMode() override;
    void setDacEntry(uint8_t index, uint8_t red, uint8_t green, uint8_t blue) override;
    uint8_t* frameBuffer() override { return frame_.data(); }
    void presentFrame() override;
    MouseMotion readMouseMotion() override;
    uint16_t readMouseButtons() override;
    uint8_t readScanCode() override;
    [[noreturn]] void exitProgram(uint8_t status) override;

  private:
    const char* programName_;
    std::array<uint8_t, frameBufferSize> frame_ = {};
    // Each entry and pixel is R, G, B, A in memory order, as the canvas's image data.
    std::array<uint32_t, 256> palette_ = {};
    // The colours of two neighbouring pixels, indexed by their two indices as a little-endian
    // 16-bit word (the left pixel's in the low byte): the left pixel's colour in the low word.
    // One lookup a pair instead of one a pixel: fewer loads and lane moves for the same bytes,
    // faster in both Chromium and Firefox, for 512 KiB of memory.
    std::array<uint64_t, 256 * 256> pairColours_ = {};
    std::array<uint32_t, frameBufferSize> pixels_ = {};
};
