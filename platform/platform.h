// The programs' whole contact with the machine: video mode, palette, frame buffer, mouse,
// keyboard and process exit. The engine sees nothing of any platform but this interface.
//
// The engine needs neither heap memory nor exceptions of a platform, and holds nothing an
// exception could leak. The platforms of the real programs (desktop, browser, DOS) throw nothing
// and keep no heap memory of their own (SDL keeps the window on its own heap); the scripted
// platform and the flight recorder's, made for tests and tools, use the heap (a call log, an
// input script) and may let an exception out of a call (a frame that cannot be written), which
// ends the run. The engine calls these once per pass at most (never per pixel), so one virtual
// call each is free.
#pragma once

#include <array>
#include <cstdint>

inline constexpr int screenWidth = 320;
inline constexpr int screenHeight = 200;
inline constexpr int frameBufferSize = screenWidth * screenHeight;

// Motion counted by the mouse driver since the previous reading.
struct MouseMotion {
    int16_t horizontal = 0;  // positive to the right
    int16_t vertical = 0;    // positive toward the user
};

// One palette entry: red, green and blue, each 0..63 as the DAC takes them.
struct Rgb {
    uint8_t red = 0;
    uint8_t green = 0;
    uint8_t blue = 0;
    friend bool operator==(const Rgb&, const Rgb&) = default;
};

// All 256 entries, by index.
using Palette = std::array<Rgb, 256>;

// A component as an 8-bit display shows it. The DAC keeps 6 bits; the 8 bits repeat the top
// bits in the bottom ones, so 0 stays black, 63 becomes full 255 and every level stays distinct.
constexpr uint8_t widenComponent(uint8_t value) {
    const auto sixBits = static_cast<uint8_t>(value & 63);
    return static_cast<uint8_t>((sixBits << 2) | (sixBits >> 4));
}

// The keyboard controller's byte for a press of Esc, also sent on each repeat: the one key
// that ends a program.
inline constexpr uint8_t escPressCode = 1;

class Platform {
  public:
    // 320 x 200 with 256 colours; every pixel cleared to palette index 0.
    virtual void setGraphicsMode() = 0;
    // The 80 x 25 text display back.
    virtual void setTextMode() = 0;
    // Components 0..63. The entry's colour changes for pixels already on the screen too.
    virtual void setDacEntry(uint8_t index, uint8_t red, uint8_t green, uint8_t blue) = 0;
    // 64000 bytes, row x 320 + column, one palette index each; valid after setGraphicsMode.
    virtual uint8_t* frameBuffer() = 0;
    // Shows the frame just drawn. A platform whose frame buffer is the screen does nothing here.
    virtual void presentFrame() = 0;
    // Motion since the previous call; the call resets both counts.
    virtual MouseMotion readMouseMotion() = 0;
    // Buttons held now: bit 0 left, bit 1 right, bit 2 middle.
    virtual uint16_t readMouseButtons() = 0;
    // The last byte the keyboard sent, in scan-code set 1 (Esc's press code is 1). Takes nothing
    // out of any keyboard queue.
    virtual uint8_t readScanCode() = 0;
    // Ends the process with the status on a real platform and never returns there. A platform
    // made for tests and tools returns instead, and the engine then hands the status back.
    virtual void exitProgram(uint8_t status) = 0;
    // A short mark after the program's name in its window title ("recording"); an empty one
    // takes it away. The flight recorder's window modes set it, the engine never does, and a
    // platform without a window title ignores it.
    virtual void setTitleMark(const char* mark) { (void)mark; }

  protected:
    ~Platform() = default;
};
