// The flight state. Every field is a 16-bit word that wraps; nothing limits any of them.
#pragma once

#include <cstdint>

struct Camera {
    uint16_t heading = 0;  // only the low 8 bits are used: the sine-table index of the view angle
    int16_t horizon = 0;   // added to the screen row to give the row's depth
    int16_t speed = 0;     // negative values carry the view forward
    uint16_t posX = 0;     // 8.8 fixed point on the floor plane
    uint16_t posY = 0;     // 8.8 fixed point on the floor plane
    uint16_t frame = 0;    // counts passes of the frame loop
};

// The sine and cosine of the heading that a frame was drawn with, handed on to steering.
struct HeadingPair {
    int32_t headingSin = 0;
    int32_t headingCos = 0;
};
