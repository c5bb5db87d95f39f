#include "platform/desktop/indexed_png.h"

#include <png.h>

PngPalette pngPalette(const Palette& palette) {
    PngPalette widened = {};
    for (size_t index = 0; index < palette.size(); ++index) {
        widened[3 * index] = widenComponent(palette[index].red);
        widened[3 * index + 1] = widenComponent(palette[index].green);
        widened[3 * index + 2] = widenComponent(palette[index].blue);
    }
    return widened;
}

const char* writeIndexedPng(std::FILE* stream, const uint8_t* pixels, int width, int height,
                            const PngPalette& palette) {
    // libpng's simplified writer keeps its error handling (setjmp) to itself and reports
    // through the return value. With 256 colour-map entries it writes colour type 3 at bit depth
    // 8 and the colour map as the PLTE, unchanged.
    png_image image = {};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = PNG_FORMAT_RGB_COLORMAP;
    image.colormap_entries = 256;
    if (png_image_write_to_stdio(&image, stream, 0, pixels, width, palette.data()) == 0) {
        // The message lives in the image; copy it out before the image goes.
        static thread_local char message[64];
        std::snprintf(message, sizeof message, "%s", image.message);
        return message;
    }
    return nullptr;
}
