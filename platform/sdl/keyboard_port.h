// The keyboard controller's data port as the programs read it: the last byte the keyboard sent.
// Key events arrive from SDL's queue; a key that a PC keyboard does not have leaves the port as
// it was.
#pragma once

#include <cstdint>

#include "platform/sdl/scan_code_map.h"

class KeyboardPort {
  public:
    // A press and each automatic repeat send the key's press sequence again.
    void keyDown(SDL_Scancode key) { send(setOneBytes(key).press); }
    void keyUp(SDL_Scancode key) { send(setOneBytes(key).release); }

    uint8_t lastByte() const { return lastByte_; }

  private:
    void send(uint8_t byte) {
        if (byte != 0) {
            lastByte_ = byte;
        }
    }

    uint8_t lastByte_ = 0;
};
