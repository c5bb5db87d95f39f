/*
 * Prepares palette and pixels for picture files: colours become a flat list of bytes, and a frame
 * is enlarged as palette indices, without looking at colours.
 */
#include "tools/flightcap/picture.h"

#include <algorithm>
#include <cstring>

RgbPalette widenPalette(const Palette& palette) {
    RgbPalette rgb = {};
    for (size_t i = 0; i < palette.size(); ++i) {
        // Entry i fills bytes 3i to 3i + 2, so entry 2 lands in 6, 7 and 8.
        rgb[3 * i] = widenComponent(palette[i].red);
        rgb[3 * i + 1] = widenComponent(palette[i].green);
        rgb[3 * i + 2] = widenComponent(palette[i].blue);
    }
    return rgb;
}

// Resizes `picture` itself, so one vector can serve frame after frame. At 5 columns by 6 rows,
// each screen row is widened once, then copied five times.
void indexedPicture(const uint8_t* frame, PixelShape shape, std::vector<uint8_t>& picture) {
    const auto width = static_cast<size_t>(shape.width());
    const auto columns = static_cast<size_t>(shape.columns);
    picture.resize(width * static_cast<size_t>(shape.height()));
    uint8_t* out = picture.data();
    for (int y = 0; y < screenHeight; ++y) {
        const uint8_t* row = frame + y * screenWidth;
        uint8_t* first = out;
        if (columns == 1) {
            std::memcpy(out, row, width);
        } else {
            for (int x = 0; x < screenWidth; ++x) {
                std::fill_n(out + static_cast<size_t>(x) * columns, columns, row[x]);
            }
        }
        out += width;
        // The other rows of this screen row are copies of the first.
        for (int r = 1; r < shape.rows; ++r) {
            std::memcpy(out, first, width);
            out += width;
        }
    }
}
