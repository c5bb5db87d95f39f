// The platform of the real DOS programs: INT 10h for the video mode, the DAC ports for the
// palette, display memory at A000h as the frame buffer, INT 33h for the mouse, port 60h for the
// keyboard and INT 21h to end. The frame buffer is the screen, so presenting does nothing.
//
// SUPPORTS  what the programs were made for: mode 13h, the DAC, a mouse driver, the keyboard
//           controller's port, DOS's exit; nothing is probed or reset first.
// DIFFERS   no pass clock: a pass is as fast as the machine draws (DOSBox's cycles set the
//           speed); no game controller, key steering, touch or screenshot; text mode is the
//           BIOS's own. At the end it waits for Esc to be let go and empties the BIOS keyboard
//           buffer, so that nothing typed in flight reaches the prompt.
// READS     nothing: no command line, environment or file.
#pragma once

#include "platform/platform.h"

class DosPlatform final : public Platform {
  public:
    void setGraphicsMode() override;
    void setTextMode() override;
    void setDacEntry(uint8_t index, uint8_t red, uint8_t green, uint8_t blue) override;
    uint8_t* frameBuffer() override;
    void presentFrame() override {}
    MouseMotion readMouseMotion() override;
    uint16_t readMouseButtons() override;
    uint8_t readScanCode() override;
    [[noreturn]] void exitProgram(uint8_t status) override;
};
