// The 320 x 200 screen drawn into a window's 32-bit pixels: the picture at 4:3 in the middle
// (pictureRect), every window pixel the screen pixel under its centre, the rest black. Plain C++
// over the window surface's memory: where there is no GPU this costs far less than any renderer.
#pragma once

#include <cstdint>

#include "platform/platform.h"

// frame: 64000 palette indices; palette: each index as a window pixel; pixels: the window's
// rows, `pitch` bytes apart, `width` x `height`.
void scaleFrame(const uint8_t* frame, const uint32_t* palette, uint32_t black, uint8_t* pixels,
                int pitch, int width, int height);
