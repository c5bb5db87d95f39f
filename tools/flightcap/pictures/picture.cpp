/*
 * Turns the palette into packed RGB triples and a frame into a picture whose samples are the
 * palette indices themselves.
 */
#include "tools/flightcap/pictures/picture.h"

RgbPalette widenPalette(const Palette& palette) {
    RgbPalette rgb = {};
    for (size_t i = 0; i < palette.size(); ++i) {
        rgb[3 * i] = widenComponent(palette[i].red);
        rgb[3 * i + 1] = widenComponent(palette[i].green);
        rgb[3 * i + 2] = widenComponent(palette[i].blue);
    }
    return rgb;
}

void indexedPicture(const uint8_t* frame, PixelShape shape, std::vector<uint8_t>& picture) {
    picture.resize(static_cast<size_t>(shape.width()) * static_cast<size_t>(shape.height()));
    // The stride equals the picture's width because no padding separates the rows.
    repeatPixels(frame, shape, picture.data(), shape.width(), [](uint8_t index) { return index; });
}
