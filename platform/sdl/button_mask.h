// The mouse driver's button mask from SDL's: bit 0 left, bit 1 right, bit 2 middle. SDL counts
// the middle button before the right one, so those two bits trade places; SDL's extra buttons
// have no place in the mask.
#pragma once

#include <SDL_mouse.h>

#include <cstdint>

inline uint16_t dosButtonMask(uint32_t sdlButtons) {
    uint16_t mask = 0;
    if (sdlButtons & SDL_BUTTON_LMASK) {
        mask |= 1;
    }
    if (sdlButtons & SDL_BUTTON_RMASK) {
        mask |= 2;
    }
    if (sdlButtons & SDL_BUTTON_MMASK) {
        mask |= 4;
    }
    return mask;
}
