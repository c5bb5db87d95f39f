/*
 * Checks the pictures made for the video encoder, the meter that judges them and the choice of
 * sample frames. A synthetic palette and frame go through VideoPictures, and the result is
 * compared with the palette itself for RGB formats, or with a full-resolution libswscale
 * conversion for YUV 4:2:0. ChannelMeter is then fed an exact picture and one with known errors,
 * so that its figures can be worked out by hand. The expected values depend on the plane and byte
 * order of each pixel format, which differs from the palette's red, green, blue.
 */
#include "tools/flightcap/video/video_picture.h"

#include <gtest/gtest.h>

extern "C" {
#include <libavutil/frame.h>
#include <libswscale/swscale.h>
}

#include <cmath>
#include <vector>

#include "tools/flightcap/video/video_channels.h"
#include "tools/flightcap/video/video_quality.h"

namespace {

// A palette whose entries differ in every component, and a frame that uses all of them in
// patterns finer and coarser than a chroma sample.
RgbPalette testPalette() {
    RgbPalette palette = {};
    // The factors 97 and 53 are odd, so modulo 256 each component takes all 256 values once and a
    // mixed-up entry or channel shows. Entry 1, for example, is (1, 128, 202).
    for (size_t i = 0; i < 256; ++i) {
        palette[3 * i] = static_cast<uint8_t>(i);
        palette[3 * i + 1] = static_cast<uint8_t>((i * 97 + 31) % 256);
        palette[3 * i + 2] = static_cast<uint8_t>(255 - (i * 53) % 256);
    }
    return palette;
}

std::vector<uint8_t> testFrame() {
    std::vector<uint8_t> frame(frameBufferSize);
    for (int y = 0; y < screenHeight; ++y) {
        for (int x = 0; x < screenWidth; ++x) {
            // The integer divisions keep the product constant over blocks of 5 by 3 pixels, while
            // the other terms change at every pixel: (10, 3) gives 70 + 39 + 2 = 111.
            frame[static_cast<size_t>(y * screenWidth + x)] =
                static_cast<uint8_t>((x * 7 + y * 13 + (x / 5) * (y / 3)) % 256);
        }
    }
    return frame;
}

// libswscale's conversion of the whole scaled RGB picture to 4:4:4, BT.601 limited range: what
// each picture sample's own luma and chroma are.
VideoFrame convertWhole(const AVFrame& rgb) {
    VideoFrame out(av_frame_alloc());
    // Format and size have to be set before av_frame_get_buffer, which works out the planes from
    // them.
    out->format = AV_PIX_FMT_YUV444P;
    out->width = rgb.width;
    out->height = rgb.height;
    EXPECT_EQ(av_frame_get_buffer(out.get(), 0), 0);
    // Source and target have the same size and 4:4:4 keeps chroma for every pixel, so nothing is
    // averaged here and the test can take the means itself.
    SwsContext* converter = sws_getContext(
        rgb.width, rgb.height, AV_PIX_FMT_BGR0, rgb.width, rgb.height, AV_PIX_FMT_YUV444P,
        SWS_BICUBIC | SWS_ACCURATE_RND, nullptr, nullptr, nullptr);
    const int* bt601 = sws_getCoefficients(SWS_CS_ITU601);
    // The 1 marks the RGB source as full range and the 0 after the second table the YUV target as
    // limited; brightness 0 with contrast and saturation 1 << 16 (1.0 in 16.16 fixed point) leaves
    // the levels unadjusted.
    sws_setColorspaceDetails(converter, bt601, 1, bt601, 0, 0, 1 << 16, 1 << 16);
    sws_scale(converter, rgb.data, rgb.linesize, 0, rgb.height, out->data, out->linesize);
    sws_freeContext(converter);
    return out;
}

uint8_t at(const AVFrame& frame, int plane, int x, int y) {
    // Rows are linesize bytes apart, which can exceed the width because of padding. x counts
    // bytes, so callers reading packed BGR0 pass 4 * x plus the component.
    return frame.data[plane][static_cast<ptrdiff_t>(y) * frame.linesize[plane] + x];
}

VideoSettings smallMp4(PixelShape shape) {
    return {VideoFormat::mp4, 70, shape, defaultVideoQuality, 2'000'000};
}

TEST(VideoPictures, LumaIsTheConvertedPictureAndChromaTheMeanOfEachTwoByTwo) {
    const RgbPalette palette = testPalette();
    const std::vector<uint8_t> frame = testFrame();
    for (const PixelShape shape : {aspectShape, PixelShape{1, 1}, PixelShape{3, 3}}) {
        SCOPED_TRACE(testing::Message() << shape.columns << " x " << shape.rows);
        // The VideoPictures is a temporary that is gone after this statement, so the frame it
        // returns has to stay valid without it.
        const VideoFrame rgb =
            VideoPictures({VideoFormat::mkv, 70, shape}, palette).picture(frame.data());
        const VideoFrame yuv = VideoPictures(smallMp4(shape), palette).picture(frame.data());
        ASSERT_EQ(rgb->format, AV_PIX_FMT_BGR0);
        ASSERT_EQ(yuv->format, AV_PIX_FMT_YUV420P);
        ASSERT_EQ(yuv->width, shape.width());
        ASSERT_EQ(yuv->height, shape.height());
        // The RGB picture: each screen pixel's entry, repeated into its block.
        for (const auto& [x, y] : {std::pair{0, 0},
                                   {shape.width() - 1, shape.height() - 1},
                                   {shape.width() / 3, shape.height() / 2}}) {
            const size_t entry =
                frame[static_cast<size_t>(y / shape.rows * screenWidth + x / shape.columns)];
            // BGR0 stores blue first, while a palette entry starts with red, hence the reversed
            // offsets.
            EXPECT_EQ(at(*rgb, 0, 4 * x, y), palette[3 * entry + 2]);
            EXPECT_EQ(at(*rgb, 0, 4 * x + 1, y), palette[3 * entry + 1]);
            EXPECT_EQ(at(*rgb, 0, 4 * x + 2, y), palette[3 * entry]);
        }
        const VideoFrame whole = convertWhole(*rgb);
        // Mismatches are counted rather than asserted one by one, so a wrong conversion gives one
        // failure with its extent.
        int lumaDifferences = 0;
        int chromaDifferences = 0;
        for (int y = 0; y < shape.height(); ++y) {
            for (int x = 0; x < shape.width(); ++x) {
                lumaDifferences += at(*yuv, 0, x, y) != at(*whole, 0, x, y);
            }
        }
        for (int j = 0; j < shape.height() / 2; ++j) {
            for (int i = 0; i < shape.width() / 2; ++i) {
                for (int plane = 1; plane < 3; ++plane) {
                    const int sum = at(*whole, plane, 2 * i, 2 * j) +
                                    at(*whole, plane, 2 * i + 1, 2 * j) +
                                    at(*whole, plane, 2 * i, 2 * j + 1) +
                                    at(*whole, plane, 2 * i + 1, 2 * j + 1);
                    // Adding 2 before dividing rounds to the nearest level, halves upwards: a sum
                    // of 401 gives 100 and 402 gives 101.
                    chromaDifferences += at(*yuv, plane, i, j) != (sum + 2) / 4;
                }
            }
        }
        EXPECT_EQ(lumaDifferences, 0);
        EXPECT_EQ(chromaDifferences, 0);
    }
}

TEST(VideoPictures, PlanarRgbHoldsEachPixelsGreenBlueAndRed) {
    const RgbPalette palette = testPalette();
    const std::vector<uint8_t> frame = testFrame();
    const VideoFrame gbr =
        VideoPictures({VideoFormat::webm, 70, aspectShape}, palette).picture(frame.data());
    ASSERT_EQ(gbr->format, AV_PIX_FMT_GBRP);
    // Steps of 7 and 3 share no factor with the block's 6 rows and 5 columns, so the samples fall
    // on every position within a block. The 6 and 5 below are written out and have to follow
    // aspectShape if it changes.
    for (int y = 0; y < aspectShape.height(); y += 7) {
        for (int x = 0; x < aspectShape.width(); x += 3) {
            const size_t entry = frame[static_cast<size_t>(y / 6 * screenWidth + x / 5)];
            // GBRP keeps its planes in the order green, blue, red.
            ASSERT_EQ(at(*gbr, 0, x, y), palette[3 * entry + 1]);
            ASSERT_EQ(at(*gbr, 1, x, y), palette[3 * entry + 2]);
            ASSERT_EQ(at(*gbr, 2, x, y), palette[3 * entry]);
        }
    }
}

// PSNR = 10 log10(255² / mean squared error), channel by channel: the exact picture is exact,
// one level off everywhere is 48.13 dB, and an error in one channel shows in that one only.
TEST(ChannelMeter, JudgesEachChannelOnItsOwn) {
    const RgbPalette palette = testPalette();
    const std::vector<uint8_t> frame = testFrame();
    const VideoSettings settings{VideoFormat::webm, 70, PixelShape{2, 2}};
    const VideoPictures pictures(settings, palette);
    const VideoFrame picture = pictures.picture(frame.data());
    {
        ChannelMeter meter(settings, palette);
        meter.add(*picture, frame.data());
        EXPECT_EQ(meter.psnr().text(), "R exact, G exact, B exact dB");
    }
    // Blue one level off in every sample (up, or down at the top of its range), red off by 16
    // in a quarter of the rows.
    VideoFrame changed = pictures.picture(frame.data());
    for (int y = 0; y < changed->height; ++y) {
        for (int x = 0; x < changed->width; ++x) {
            // Planes 1 and 2 are blue and red in this format. Stepping down from 255 avoids a wrap
            // to 0, which would make the error 255 instead of 1.
            uint8_t& blue = changed->data[1][y * changed->linesize[1] + x];
            blue = blue == 255 ? 254 : static_cast<uint8_t>(blue + 1);
            if (y % 4 == 0) {
                uint8_t& red = changed->data[2][y * changed->linesize[2] + x];
                // Moving towards the middle from either half keeps the value within 0 to 255, so
                // the error is exactly 16.
                red = red >= 128 ? static_cast<uint8_t>(red - 16) : static_cast<uint8_t>(red + 16);
            }
        }
    }
    // A new meter is needed because add() accumulates over the pictures it is given.
    ChannelMeter meter(settings, palette);
    meter.add(*changed, frame.data());
    meter.add(*picture, frame.data());  // an exact picture halves the mean error
    const ChannelPsnr psnr = meter.psnr();
    // The squared error is 1 in the changed picture and 0 in the exact one, a mean of 1/2, so the
    // ratio doubles: 51.1 dB.
    EXPECT_NEAR(psnr.blue, 10 * std::log10(255.0 * 255.0 * 2), 1e-9);
    // A quarter of the rows at 16² = 256 averages 64, and the exact picture halves that to 32, the
    // 256 / 8 used here: 33.1 dB.
    EXPECT_NEAR(psnr.red, 10 * std::log10(255.0 * 255.0 * 8 / 256), 1e-9);
    // A channel without error has no finite PSNR; it is reported as 100 and printed as "exact".
    EXPECT_EQ(psnr.green, 100.0);
    EXPECT_DOUBLE_EQ(psnr.lowest(), psnr.red);
    EXPECT_EQ(psnr.text(), "R 33.1, G exact, B 51.1 dB");
}

TEST(SampleRuns, CoverAShortVideoWholeAndSpreadOverALongOne) {
    const struct {
        uint32_t frames;
        std::vector<uint32_t> firsts;
        uint32_t runLength;
    } cases[] = {
        {1, {0}, 1},
        {50, {0}, 50},
        {51, {0, 10, 20, 30, 41}, 10},
        {3000, {0, 747, 1495, 2242, 2990}, 10},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.frames);
        // Up to 50 frames are one run; beyond that, five runs of 10 start at even steps from 0 to
        // frames - 10, rounded down. For 51 frames the last start is 41 and the step 10.25, giving
        // 0, 10, 20, 30 and 41, so the last run ends on the last frame.
        const SampleRuns runs = sampleRuns(c.frames);
        EXPECT_EQ(runs.firsts, c.firsts);
        EXPECT_EQ(runs.runLength, c.runLength);
    }
}

}  // namespace
