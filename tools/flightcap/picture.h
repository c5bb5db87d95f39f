// What the picture writers share: the palette as 8-bit colours and the shape of one screen
// pixel in the picture.
//
// The 6-bit components are widened by widenComponent, which keeps every entry distinct, so a
// picture's pixel indices are exactly the frame's bytes and any viewer shows the true colours.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "platform/platform.h"

// Red, green, blue of entries 0..255, 8 bits each.
using RgbPalette = std::array<uint8_t, 3 * 256>;
RgbPalette widenPalette(const Palette& palette);

// How many picture columns and rows one screen pixel covers: --scale K is K x K; --aspect is
// 5 x 6, the 4:3 shape of the screen at 1600 x 1200 with every pixel the same size.
struct PixelShape {
    int columns = 1;
    int rows = 1;
    int width() const { return screenWidth * columns; }
    int height() const { return screenHeight * rows; }
    friend bool operator==(const PixelShape&, const PixelShape&) = default;
};

inline constexpr PixelShape aspectShape = {5, 6};

// The frame as an indexed picture of the shape: width() x height() bytes, rows packed.
void indexedPicture(const uint8_t* frame, PixelShape shape, std::vector<uint8_t>& picture);
