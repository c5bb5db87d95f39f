/*
 * Pins the numbers of CheckerflyScene: palette, floor and ceiling texels, shading and perspective.
 * The texture tests each generate a scene of their own, so they share no state and can run in any
 * order; the row scale test calls the scene's function directly.
 */
#include "scenes/checkerfly/checkerfly_scene.h"

#include <gtest/gtest.h>

#include "tests/scenes/scene_fixture.h"

namespace {

TEST(Checkerfly, BlueRampPalette) {
    const GeneratedScene<CheckerflyScene> scene;
    expectPalette(scene, {{0, {0, 0, 0}}, {3, {0, 0, 0}}, {4, {0, 0, 1}}, {255, {0, 0, 63}}});
}

TEST(Checkerfly, FloorFollowsTheNoiseAndDrawOrder) {
    const GeneratedScene<CheckerflyScene> scene;
    const int column0[] = {255, 253, 200, 243, 238, 213, 235, 245};
    const int row0[] = {255, 213, 194, 215, 231, 198, 196, 245};
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(scene.floorTexel(i, 0), column0[i]) << "column 0, row " << i;
        EXPECT_EQ(scene.floorTexel(0, i), row0[i]) << "row 0, column " << i;
    }
    // The seed left at the end depends on how many numbers were drawn, so one draw more or less
    // shows here.
    EXPECT_EQ(scene.noise.seed, 0x3BCF8000u);
    EXPECT_TRUE(planeWithin(scene.block->floorPlane(), 128, 255));
    // Bit 6 of x and y agreeing puts a texel in the bright band.
    EXPECT_GE(scene.floorTexel(70, 70), 192);
    // Row 70 has bit 6 set and column 10 does not, so this texel falls in the darker band.
    EXPECT_LE(scene.floorTexel(70, 10), 191);
}

TEST(Checkerfly, CeilingOfInterferingWaves) {
    const GeneratedScene<CheckerflyScene> scene;
    EXPECT_EQ(scene.ceilingTexel(0, 0), 180);
    EXPECT_EQ(scene.ceilingTexel(32, 0), 199);
    EXPECT_EQ(scene.ceilingTexel(96, 0), 161);
    EXPECT_TRUE(planeWithin(scene.block->ceilingPlane(), 150, 210));
    EXPECT_TRUE(repeatsEvery128Columns(scene.block->ceilingPlane()));
}

TEST(Checkerfly, ShadingSaturatesAtBothEnds) {
    // Each row is texel, depth, result, with the depth subtracted and the result clamped: 128 -
    // 149 gives 0, and 210 + 51 gives 255.
    expectShading<CheckerflyScene>({
        {200, 1, 199},
        {128, 149, 0},
        {210, -51, 255},
        {150, -32700, 255},
        {0, 32767, 0},
        {255, -32768, 255},
        {100, -1, 101},
    });
}

TEST(Checkerfly, RowScaleIsTruncatedPerspective) {
    const SineTable sine;
    struct Case {
        int depth;
        int scale;
    };
    for (const Case c : {Case{1, 15000}, Case{-1, -15000}, Case{50, 300}, Case{-51, -294},
                         Case{7501, 1}, Case{15001, 0}, Case{-32768, 0}, Case{32767, 0}}) {
        // 15000 / depth, rounded towards zero: -51 gives -294, where rounding down would give
        // -295.
        EXPECT_EQ(CheckerflyScene::rowScale(static_cast<int16_t>(c.depth), c.depth < 0, 0, sine),
                  c.scale)
            << "depth " << c.depth;
    }
}

}  // namespace
