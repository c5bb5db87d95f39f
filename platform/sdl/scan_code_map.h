// What a PC keyboard sends in scan-code set 1 for each key that SDL reports, reduced to the one
// thing the programs can see: the last byte of the key's press sequence and of its release
// sequence. For most keys these are the make code and the make code + 128; keys with an E0h
// prefix end in the same bytes as their keypad twins; Print Screen and Pause send longer
// sequences of their own.
#pragma once

#include <SDL_scancode.h>

#include <cstdint>

struct SetOneBytes {
    uint8_t press = 0;    // 0: the key sends nothing when pressed (or is not on a PC keyboard)
    uint8_t release = 0;  // 0: the key sends nothing when released
};

SetOneBytes setOneBytes(SDL_Scancode key);
