// What the picture writers share: the palette as 8-bit colours and the shape of one screen
// pixel in the picture.
//
// The 6-bit components are widened by widenComponent, which keeps every entry distinct, so a
// picture's pixel indices are exactly the frame's bytes and any viewer shows the true colours.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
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

// Repeats each pixel of the 320 x 200 frame `shape.columns` times across and `shape.rows` times
// down into the plane at `out`, whose rows lie `stride` samples apart; the pixel of palette
// index i is the sample `sampleOf(i)`. The one loop behind every picture and video plane.
template <typename Sample, typename SampleOf>
void repeatPixels(const uint8_t* frame, PixelShape shape, Sample* out, ptrdiff_t stride,
                  SampleOf sampleOf) {
    const auto columns = static_cast<size_t>(shape.columns);
    const size_t rowBytes = sizeof(Sample) * static_cast<size_t>(shape.width());
    for (int y = 0; y < screenHeight; ++y) {
        const uint8_t* screenRow = frame + y * screenWidth;
        for (size_t x = 0; x < static_cast<size_t>(screenWidth); ++x) {
            std::fill_n(out + x * columns, columns, sampleOf(screenRow[x]));
        }
        // The other rows of this screen row are copies of the first.
        for (int r = 1; r < shape.rows; ++r) {
            std::memcpy(out + r * stride, out, rowBytes);
        }
        out += shape.rows * stride;
    }
}

// The frame as an indexed picture of the shape: width() x height() bytes, rows packed.
void indexedPicture(const uint8_t* frame, PixelShape shape, std::vector<uint8_t>& picture);
