// Where the 320 x 200 screen goes in a window of any size: the largest 4:3 rectangle that fits
// (a VGA monitor showed the mode at 4:3, each pixel 1.2 times taller than wide), centred, the
// rest of the window black. Sizes are in the window's real pixels.
#pragma once

struct PictureRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    friend bool operator==(const PictureRect&, const PictureRect&) = default;
};

inline PictureRect pictureRect(int outputWidth, int outputHeight) {
    if (outputWidth <= 0 || outputHeight <= 0) {
        return {};
    }
    // Widths and heights of real windows are far below the range where these products overflow.
    if (outputWidth * 3 >= outputHeight * 4) {
        const int width = outputHeight * 4 / 3;
        return {(outputWidth - width) / 2, 0, width, outputHeight};
    }
    const int height = outputWidth * 3 / 4;
    return {0, (outputHeight - height) / 2, outputWidth, height};
}
