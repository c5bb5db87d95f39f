#include <gtest/gtest.h>

#include "platform/sdl/dac_colour.h"
#include "platform/sdl/picture_rect.h"

namespace {

TEST(WindowPixel, PacksRedGreenBlueBelowAnUnusedByte) {
    EXPECT_EQ(windowPixel(63, 0, 0), 0x00FF0000u);
    EXPECT_EQ(windowPixel(0, 63, 0), 0x0000FF00u);
    EXPECT_EQ(windowPixel(0, 0, 63), 0x000000FFu);
    EXPECT_EQ(windowPixel(32, 16, 1), 0x00824104u);
}

TEST(PictureRect, LargestCentredFourByThree) {
    struct Case {
        int width;
        int height;
        PictureRect rect;
    };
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

}  // namespace
