/*
 * Checks the plane renderer from the row arithmetic up to whole frames. The row tests compare
 * depth, scale, texture steps and start coordinates with worked numbers, for the real scene
 * profiles and for extreme horizons and scales. The frame tests render into the buffer of a Scene,
 * which holds a sine table and textures built with the checkerfly rules, and compare pixels with
 * texels looked up directly or with another rendered frame. FixedScale swaps in a constant scale
 * and no shading, so that a pixel shows exactly which texel its row mapped.
 */
#include "engine/plane_renderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "engine/texture_fill.h"
#include "platform/scripted/scripted_platform.h"
#include "scenes/checkerfly/checkerfly_scene.h"
#include "scenes/mazewalk/mazewalk_scene.h"
#include "tests/engine/drawing_profile.h"

namespace {

// Expected setup of one screen row. texU and texV are the coordinates at column 0, and stepU and
// stepV are added for each column to the right; the high byte of a coordinate selects the texel,
// the low byte is its fraction.
struct WorkedRow {
    int row;
    int depth;
    bool ceilingRow;
    int scale;
    int stepU;
    int stepV;
    uint16_t texU;
    uint16_t texV;
};

template <typename P>
void expectWorkedRows(const std::vector<WorkedRow>& rows) {
    SineTable sine;
    buildSineTable(sine, P::sineArgument);
    Camera camera;
    camera.heading = P::startHeading;
    camera.horizon = P::startHorizon;
    const HeadingPair heading = headingPairOf(camera, sine);
    for (const WorkedRow& w : rows) {
        const RowSetup s = rowSetup<P>(camera, sine, heading, w.row);
        EXPECT_EQ(s.depth, w.depth) << "row " << w.row;
        EXPECT_EQ(s.ceilingRow, w.ceilingRow) << "row " << w.row;
        EXPECT_EQ(s.scale, w.scale) << "row " << w.row;
        EXPECT_EQ(s.stepU, w.stepU) << "row " << w.row;
        EXPECT_EQ(s.stepV, w.stepV) << "row " << w.row;
        EXPECT_EQ(s.texU, w.texU) << "row " << w.row;
        EXPECT_EQ(s.texV, w.texV) << "row " << w.row;
    }
}

TEST(RowSetup, FirstFrameOfTheSineProfiles) {
    // Row 100 worked through: depth 50 gives scale 15000 / 50 = 300, and the heading pair is (-68,
    // -106). The steps are 300 * -106 / 176 = -180 and 300 * -68 / 176 = -115, cut toward zero.
    // Column 160 maps to U = 300 * -68 = -20400 and V = 300 * 106 = 31800; going back 160 steps
    // gives U 8400 (20D0h) and V 50200 (C418h) at column 0.
    expectWorkedRows<CheckerflyScene>({
        {0, -51, true, -294, 177, 113, 0xDF78, 0x3FA4},
        {49, -2, true, -7500, 4517, 2897, 0xC110, 0xCBE8},
        {50, -1, true, -15000, 9034, 5795, 0x8220, 0x9730},
        {51, 1, false, 15000, -9034, -5795, 0x7DE0, 0x68D0},
        {100, 50, false, 300, -180, -115, 0x20D0, 0xC418},
        {199, 149, false, 100, -60, -38, 0x0AF0, 0x4128},
    });
}

TEST(RowSetup, FirstFrameOfMazewalk) {
    // Here the scale is positive on both sides of the horizon, and the two planes differ: 15360
    // over the distance on ceiling rows (15360 / 89 = 172), 13312 on floor rows (13312 / 62 =
    // 214).
    expectWorkedRows<MazewalkScene>({
        {0, -89, true, 172, -72, 101, 0x72E0, 0xF298},
        {87, -2, true, 7680, -3229, 4538, 0x1220, 0x97C0},
        {88, -1, true, 15360, -6458, 9076, 0x2440, 0x2F80},
        {89, 1, false, 13312, -5597, 7866, 0xCA20, 0xD3C0},
        {150, 62, false, 214, -89, 126, 0x8E90, 0xEF1C},
        {199, 111, false, 119, -50, 70, 0x4F98, 0xF6A6},
    });
}

TEST(RowDepth, HorizonPlacesFloorAndCeilingRows) {
    struct Case {
        int16_t horizon;
        int row;
        int depth;
        bool ceilingRow;
    };
    // The expected depth is row + horizon as a signed 16-bit sum. A sum of 0 or less is a ceiling
    // row and has 1 subtracted, so depth 0 never occurs and rows 50 and 51 at horizon -50 get -1
    // and 1.
    const Case cases[] = {
        {-50, 50, -1, true},        {-50, 51, 1, false},       {1, 0, 1, false},
        {32568, 199, 32767, false}, {-199, 199, -1, true},     {-200, 199, -2, true},
        {32569, 199, 32767, true},  // wraps to -32768, adjusted to 32767 on a ceiling row
        {32570, 199, -32768, true}, {32767, 0, 32767, false},  {32767, 1, 32767, true},
        {-32768, 0, 32767, true},   {-32767, 0, -32768, true},
    };
    for (const Case& c : cases) {
        Camera camera;
        camera.horizon = c.horizon;
        const RowSetup s = rowDepth(camera, c.row);
        EXPECT_EQ(s.depth, c.depth) << "horizon " << c.horizon << ", row " << c.row;
        EXPECT_EQ(s.ceilingRow, c.ceilingRow) << "horizon " << c.horizon << ", row " << c.row;
    }
}

// A fixed scale and no shading, drawn over the real checkerfly textures, to show what a row maps.
template <int16_t fixedScale>
struct FixedScale : DrawingProfile {
    static int16_t rowScale(int16_t, bool, uint16_t, const SineTable&) { return fixedScale; }
    static uint8_t shadeTexel(uint8_t texel, int16_t) { return texel; }
};

struct Scene {
    SineTable sine;
    std::unique_ptr<TextureBlock> block = std::make_unique<TextureBlock>();
    // The fill value stays visible in any byte that a renderer leaves unwritten.
    std::vector<uint8_t> frame = std::vector<uint8_t>(frameBufferSize, 0xEE);

    Scene() {
        // The sine table has to be complete before the fill, which passes it on to the profile's
        // texel rules.
        buildSineTable(sine, CheckerflyScene::sineArgument);
        NoiseSource noise;
        ScriptedPlatform platform;
        fillTextureBlock<CheckerflyScene>(*block, sine, noise, platform);
    }
};

TEST(RenderFrame, CheckerflyRow100ReadsTheWorkedTexels) {
    Scene scene;
    Camera camera;
    camera.heading = 150;
    camera.horizon = -50;
    const HeadingPair pair =
        renderFrame<CheckerflyScene>(camera, scene.sine, *scene.block, scene.frame.data());
    EXPECT_EQ(pair.headingSin, -68);
    EXPECT_EQ(pair.headingCos, -106);
    const uint8_t* floorPlane = scene.block->floorPlane();
    const int16_t depth = 50;
    const uint8_t* row100 = scene.frame.data() + 100 * 320;
    // Texture coordinates 20D0h and C418h pick column 32 and row 68, since C4h = 196 and a plane's
    // rows repeat after 128. One step on, V is C3A5h and the row is 67. At column 160 the steps
    // have led to B050h and 7C38h.
    EXPECT_EQ(row100[0], CheckerflyScene::shadeTexel(floorPlane[68 * 256 + 32], depth));
    EXPECT_EQ(row100[1], CheckerflyScene::shadeTexel(floorPlane[67 * 256 + 32], depth));
    EXPECT_EQ(row100[160], CheckerflyScene::shadeTexel(texelAt(floorPlane, 0xB050, 0x7C38), depth));
}

TEST(RenderFrame, ScaleZeroShowsTheTexelUnderTheCameraOnEveryPixel) {
    Scene scene;
    struct Case {
        uint16_t heading;
        int16_t horizon;
        uint16_t posX;
        uint16_t posY;
        uint16_t frame;
    };
    // Horizon -100 splits the screen: rows 0 to 100 are ceiling, the rest floor. Frame FFFFh and
    // the positions near the ends of the range exercise the 16-bit wrap of the negated offsets.
    const Case cases[] = {
        {0, 1, 0x1234, 0xABCD, 0},        // all floor
        {77, -300, 0x8000, 0x00FF, 300},  // all ceiling
        {200, -100, 0xFFFF, 0x0001, 0xFFFF},
    };
    for (const Case& c : cases) {
        Camera camera;
        camera.heading = c.heading;
        camera.horizon = c.horizon;
        camera.posX = c.posX;
        camera.posY = c.posY;
        camera.frame = c.frame;
        renderFrame<FixedScale<0>>(camera, scene.sine, *scene.block, scene.frame.data());
        for (int row = 0; row < 200; ++row) {
            const bool ceiling = rowDepth(camera, row).ceilingRow;
            // With scale 0 the heading and the column drop out and only the offsets remain: the
            // floor shifts by the position, with posY in U and posX in V, while the ceiling
            // scrolls along V by 128, half a texel, per frame.
            const uint8_t expected =
                ceiling ? texelAt(scene.block->ceilingPlane(), 0,
                                  static_cast<uint16_t>(-(c.frame << 7)))
                        : texelAt(scene.block->floorPlane(), static_cast<uint16_t>(-c.posY),
                                  static_cast<uint16_t>(-c.posX));
            for (int column = 0; column < 320; ++column) {
                ASSERT_EQ(scene.frame[static_cast<size_t>(row * 320 + column)], expected)
                    << "heading " << c.heading << ", row " << row << ", column " << column;
            }
        }
    }
}

TEST(RenderFrame, HeadingUsesOnlyItsLowByteAndCeilingIgnoresPosition) {
    Scene scene;
    // Returns a copy of the frame, so a later draw into the same buffer leaves earlier results
    // intact.
    auto draw = [&](Camera camera) {
        renderFrame<CheckerflyScene>(camera, scene.sine, *scene.block, scene.frame.data());
        return scene.frame;
    };
    Camera camera;
    camera.heading = 150;
    camera.horizon = -50;
    const std::vector<uint8_t> reference = draw(camera);

    Camera turnedAround = camera;
    turnedAround.heading = 150 + 512;
    EXPECT_EQ(draw(turnedAround), reference);

    // posX and posY never change a ceiling row; frames f and f + 256 draw the same ceiling.
    Camera moved = camera;
    moved.posX = 0x4321;
    moved.posY = 0x8765;
    // 256 frames scroll the ceiling by 256 * 128 = 8000h, which is 128 texel rows, one full
    // repeat.
    moved.frame = 256;
    const std::vector<uint8_t> movedFrame = draw(moved);
    EXPECT_TRUE(std::equal(reference.begin(), reference.begin() + 51 * 320, movedFrame.begin()));
    // The floor must differ, or the equal ceiling above would prove nothing about the position.
    EXPECT_FALSE(
        std::equal(reference.begin() + 51 * 320, reference.end(), movedFrame.begin() + 51 * 320));
}

TEST(RenderFrame, WritesEveryByteWhateverTheBufferHeld) {
    Scene scene;
    Camera camera;
    camera.heading = 150;
    camera.horizon = -50;
    std::vector<uint8_t> frames[2];
    // Two opposite fills are needed: a skipped byte could match the right color under one fill,
    // but it would differ between the two frames.
    for (int i = 0; i < 2; ++i) {
        scene.frame.assign(frameBufferSize, i == 0 ? 0x00 : 0xFF);
        renderFrame<CheckerflyScene>(camera, scene.sine, *scene.block, scene.frame.data());
        frames[i] = scene.frame;
    }
    EXPECT_EQ(frames[0], frames[1]);
}

TEST(RowMapping, SmallScalesAndAxisHeadingsGiveZeroSteps) {
    struct Case {
        int32_t headingSin;
        int32_t headingCos;
        int16_t scale;
        int stepU;
        int stepV;
    };
    // stepU is scale * headingCos / 176 and stepV is scale * headingSin / 176, cut toward zero. A
    // component of 3 therefore first gives a step at scale 59: 3 * 58 = 174 is still below 176, 3
    // * 59 = 177 is not. At scale 1 even 127 gives 0.
    const Case cases[] = {
        {0, 127, 1000, 721, 0},    // heading 0
        {-127, 0, 1000, 0, -721},  // heading 192
        {127, -3, 58, 0, 41},      // heading 64: the cross step is 0 up to |scale| 58
        {127, -3, 59, -1, 42},    {-3, -127, -58, 41, 0},  // heading 128
        {127, 127, 1, 0, 0},                               // |scale| 1 and 0 never step
        {-127, -127, -1, 0, 0},   {127, -127, 0, 0, 0},   {127, 127, -32768, -23645, -23645},
    };
    for (const Case& c : cases) {
        RowSetup setup;
        setup.scale = c.scale;
        rowMapping(setup, Camera{}, HeadingPair{c.headingSin, c.headingCos});
        EXPECT_EQ(setup.stepU, c.stepU) << c.headingSin << " " << c.headingCos << " " << c.scale;
        EXPECT_EQ(setup.stepV, c.stepV) << c.headingSin << " " << c.headingCos << " " << c.scale;
    }
}

}  // namespace
