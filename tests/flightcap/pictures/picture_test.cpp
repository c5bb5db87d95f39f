/*
 * Checks the timing of GIF images and the enlargement of a frame into a picture. Delays are summed
 * and held against the true time, because rounding errors must not build up over a long animation.
 * The enlarged picture is compared pixel by pixel with the screen pixel whose block covers each
 * position.
 */
#include "tools/flightcap/pictures/picture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "tools/flightcap/pictures/gif_writer.h"

namespace {

TEST(GifDelay, KeepsTheImageRateInWholeCentiseconds) {
    const struct {
        uint32_t fps;
        std::set<uint16_t> delays;  // the delays that occur
    } cases[] = {
        {50, {2}}, {25, {4}}, {1, {100}}, {30, {3, 4}}, {7, {14, 15}}, {48, {2, 3}}, {33, {3, 4}},
    };
    // At 30 images a second the first three end at 3.33, 6.67 and 10 centiseconds, rounded to 3, 7
    // and 10, which gives delays of 3, 4 and 3.
    for (const auto& rate : cases) {
        SCOPED_TRACE(rate.fps);
        std::set<uint16_t> seen;
        uint64_t elapsed = 0;
        for (uint32_t image = 0; image < 3000; ++image) {
            seen.insert(gifDelay(image, rate.fps));
            elapsed += gifDelay(image, rate.fps);
            // Image n + 1 starts at round(100 (n + 1) / fps): never more than half a centisecond
            // from the true time.
            const double exact = 100.0 * (image + 1) / rate.fps;
            // The bound includes 0.5 for ties: at 48 images a second the sixth ends at exactly
            // 12.5.
            EXPECT_LE(std::abs(static_cast<double>(elapsed) - exact), 0.5) << image;
        }
        EXPECT_EQ(seen, rate.delays);
    }
}

TEST(ScaleFrame, RepeatsEachPixelIntoItsBlock) {
    std::vector<uint8_t> frame(frameBufferSize);
    for (size_t i = 0; i < frame.size(); ++i) {
        frame[i] = static_cast<uint8_t>(i * 7 + i / screenWidth);
    }
    for (const PixelShape shape : {PixelShape{1, 1}, PixelShape{3, 3}, aspectShape}) {
        SCOPED_TRACE(shape.columns * 10 + shape.rows);
        std::vector<uint8_t> picture;
        indexedPicture(frame.data(), shape, picture);
        ASSERT_EQ(picture.size(), static_cast<size_t>(shape.width() * shape.height()));
        for (int y = 0; y < shape.height(); ++y) {
            for (int x = 0; x < shape.width(); ++x) {
                // Dividing before multiplying finds the whole row first; with 3 by 3 blocks, x
                // from 0 to 2 reads column 0 and x = 3 reads column 1.
                const uint8_t expected =
                    frame[static_cast<size_t>(y / shape.rows * screenWidth + x / shape.columns)];
                ASSERT_EQ(picture[static_cast<size_t>(y * shape.width() + x)], expected)
                    << x << "," << y;
            }
        }
    }
}

}  // namespace
