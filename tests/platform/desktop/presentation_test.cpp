/*
 * Checks where the 4:3 picture lies in a window of any shape and which frame pixel each window
 * pixel shows. The first test compares pictureRect with worked rectangles. The second takes its
 * rectangle from that same function, so it tests the scaling inside the rectangle and the black
 * around it, but would not notice a wrong rectangle. It works out each expected pixel in floating
 * point from the pixel's centre.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/desktop/frame_scaler.h"
#include "platform/desktop/picture_rect.h"

namespace {

TEST(PictureRect, LargestCentredFourByThree) {
    struct Case {
        int width;
        int height;
        PictureRect rect;
    };
    // The side that limits the picture is kept whole and the other follows at 4:3, rounded down,
    // as is half the margin. For 1001 x 720 the width is 720 * 4 / 3 = 960, and the margin of 41
    // puts the left edge at 20. For 1 x 1 the height of 3/4 rounds to 0, an empty picture.
    const Case cases[] = {
        {960, 720, {0, 0, 960, 720}},  // the default window: 3 x 3.6 per screen pixel
        {320, 240, {0, 0, 320, 240}},
        {1200, 720, {120, 0, 960, 720}},   // wider: black left and right
        {1001, 720, {20, 0, 960, 720}},    // an odd margin leaves the extra pixel on the right
        {640, 600, {0, 60, 640, 480}},     // taller: black above and below
        {1280, 1024, {0, 32, 1280, 960}},  // a 5:4 monitor in fullscreen
        {2560, 1440, {320, 0, 1920, 1440}},
        {100, 1, {49, 0, 1, 1}},
        {1, 1, {0, 0, 1, 0}},
        {0, 720, {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(pictureRect(c.width, c.height), c.rect) << c.width << " x " << c.height;
    }
}

TEST(ScaleFrame, EveryWindowPixelIsTheScreenPixelUnderItsCentre) {
    std::vector<uint8_t> frame(frameBufferSize);
    for (int offset = 0; offset < frameBufferSize; ++offset) {
        // Neighbouring pixels differ in both directions, so a shift by one shows.
        frame[static_cast<size_t>(offset)] =
            static_cast<uint8_t>((offset / screenWidth) * 7 + (offset % screenWidth) * 13);
    }
    // Opaque greys, a different one for each index, so a wrong index shows as a wrong colour.
    uint32_t palette[256];
    for (uint32_t index = 0; index < 256; ++index) {
        palette[index] = 0xFF000000u | index * 0x010101u;
    }
    const uint32_t black = 0xFF000000u;
    struct Case {
        int width;
        int height;
    };
    const Case cases[] = {{960, 720},   {320, 240}, {1001, 720}, {640, 600},
                          {1280, 1024}, {333, 251}, {100, 1},    {3840, 2160}};
    for (const Case& c : cases) {
        // The padding catches code that steps from row to row by the width instead of the pitch.
        const int pitch = c.width * 4 + 12;  // rows may be padded
        // The fill is neither black nor a palette colour, so a pixel left unwritten counts as
        // wrong.
        std::vector<uint8_t> pixels(static_cast<size_t>(pitch * c.height), 0xAB);
        scaleFrame(frame.data(), palette, black, pixels.data(), pitch, c.width, c.height);
        const PictureRect picture = pictureRect(c.width, c.height);
        int wrong = 0;
        for (int y = 0; y < c.height; ++y) {
            for (int x = 0; x < c.width; ++x) {
                uint32_t shown = 0;
                // Copied because the buffer holds bytes and must not be read through a pointer to
                // a wider type.
                std::memcpy(&shown, &pixels[static_cast<size_t>(y * pitch + x * 4)], 4);
                uint32_t expected = black;
                // The centre's place in the picture, from 0 to 1; outside that the pixel is
                // border. At 960 wide, x = 2 gives 2.5 / 960 * 320 = 0.83, column 0, and x = 3
                // gives 1.17, column 1.
                const double u = (x - picture.x + 0.5) / picture.width;
                const double v = (y - picture.y + 0.5) / picture.height;
                if (u > 0 && u < 1 && v > 0 && v < 1) {
                    const auto column = static_cast<int>(u * screenWidth);
                    const auto row = static_cast<int>(v * screenHeight);
                    expected = palette[frame[static_cast<size_t>(row * screenWidth + column)]];
                }
                // Counted rather than expected one by one: the largest case has over eight million
                // pixels, and a fault should give one message.
                wrong += shown != expected;
            }
        }
        EXPECT_EQ(wrong, 0) << c.width << " x " << c.height;
    }
}

}  // namespace
