/*
 * Checks the translation of SDL's mouse button mask into the DOS mouse driver's, for single
 * buttons, their combinations and buttons the driver has no bit for.
 */
#include "platform/sdl/button_mask.h"

#include <gtest/gtest.h>

namespace {

TEST(DosButtonMask, RightAndMiddleTradePlaces) {
    struct Case {
        uint32_t sdl;
        uint16_t dos;
    };
    // SDL's middle button is bit value 2 and its right button 4, the reverse of the DOS mask, so
    // passing the mask through would swap them.
    const Case cases[] = {
        {0, 0},
        {SDL_BUTTON_LMASK, 1},
        {SDL_BUTTON_RMASK, 2},
        {SDL_BUTTON_MMASK, 4},
        {SDL_BUTTON_LMASK | SDL_BUTTON_RMASK, 3},
        {SDL_BUTTON_LMASK | SDL_BUTTON_MMASK, 5},
        {SDL_BUTTON_RMASK | SDL_BUTTON_MMASK, 6},
        {SDL_BUTTON_LMASK | SDL_BUTTON_MMASK | SDL_BUTTON_RMASK, 7},
        {SDL_BUTTON_X1MASK | SDL_BUTTON_X2MASK, 0},  // no place in the mouse driver's mask
        {SDL_BUTTON_X1MASK | SDL_BUTTON_RMASK, 2},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(dosButtonMask(c.sdl), c.dos) << "SDL mask " << c.sdl;
    }
}

}  // namespace
