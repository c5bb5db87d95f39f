#include <gtest/gtest.h>

#include <cstdint>

#include "platform/platform.h"

namespace {

TEST(WidenComponent, RepeatsTheTopBitsBelow) {
    struct Case {
        uint8_t dac;
        uint8_t widened;
    };
    const Case cases[] = {
        {0, 0},     {1, 4},    {15, 60},  {16, 65}, {31, 125},
        {32, 130},  {62, 251}, {63, 255}, {64, 0},  // the DAC keeps only 6 bits
        {255, 255},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(widenComponent(c.dac), c.widened) << "DAC value " << int{c.dac};
    }
}

// Distinct levels stay distinct, so a picture's palette never merges two entries.
TEST(WidenComponent, KeepsEveryLevelDistinct) {
    for (uint8_t v = 1; v < 64; ++v) {
        EXPECT_GT(widenComponent(v), widenComponent(static_cast<uint8_t>(v - 1))) << int{v};
    }
}

}  // namespace
