/*
 * Checks the palette and both planes of PlasmaflyScene against fixed values, then runs the scene
 * and looks at the frames it presents. The ranges tested for the two planes carry over to the last
 * test, which expects the same values on the screen.
 */
#include "scenes/plasmafly/plasmafly_scene.h"

#include <gtest/gtest.h>

#include "tests/scenes/scene_fixture.h"

namespace {

TEST(Plasmafly, PaletteOfThreeSineWaves) {
    const GeneratedScene<PlasmaflyScene> scene;
    expectPalette(scene, {
                             {0, {31, 31, 31}},
                             {1, {32, 35, 34}},
                             {32, {62, 8, 31}},
                             {64, {31, 62, 31}},
                             {128, {31, 31, 31}},
                             {192, {31, 0, 31}},
                             {255, {31, 29, 30}},
                             {73, {17, 44, 55}},
                             {91, {0, 0, 45}},
                             {104, {3, 37, 8}},
                         });
}

TEST(Plasmafly, FloorSwellWithFineNoise) {
    const GeneratedScene<PlasmaflyScene> scene;
    const int column0[] = {90, 90, 92, 90, 90, 92, 90, 91};
    const int row0[] = {90, 91, 92, 91, 91, 92, 92, 91};
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(scene.floorTexel(i, 0), column0[i]) << "column 0, row " << i;
        EXPECT_EQ(scene.floorTexel(0, i), row0[i]) << "row 0, column " << i;
    }
    // The ceiling's expected values come with no seed of their own; this one, read after
    // generation, shows how many numbers were drawn in all.
    EXPECT_EQ(scene.noise.seed, 0x3BCF8000u);
    EXPECT_TRUE(planeWithin(scene.block->floorPlane(), 84, 104));
}

TEST(Plasmafly, CeilingAtTheSmallerAmplitude) {
    const GeneratedScene<PlasmaflyScene> scene;
    const int row0[] = {85, 85, 86, 86, 87, 87, 88, 88};
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(scene.ceilingTexel(0, i), row0[i]) << "row 0, column " << i;
    }
    EXPECT_TRUE(planeWithin(scene.block->ceilingPlane(), 73, 97));
    EXPECT_TRUE(repeatsEvery128Columns(scene.block->ceilingPlane()));
}

TEST(Plasmafly, ScreenShowsOnlyEntries73To104AndGreyWhileGenerating) {
    // During generation the cleared screen shows entry 0, programmed first: mid grey.
    const GeneratedScene<PlasmaflyScene> scene;
    // The first recorded call must program entry 0, so that the cleared screen has its grey before
    // the other entries are set.
    EXPECT_EQ(scene.platform.calls().front().index, 0);
    EXPECT_EQ(scene.platform.calls().front().colour, (Rgb{31, 31, 31}));

    SceneState state;
    ScriptedPlatform platform({{40, -30, 1, 0}, {-7, 300, 2, 0}, {0, 0, 0, 1}});
    // Gathers the result over every pixel of every frame, so that a bad frame gives one failure,
    // not thousands.
    bool inRange = true;
    platform.onFrame([&](uint32_t, const uint8_t* frame) {
        for (int i = 0; i < frameBufferSize; ++i) {
            // The bounds join the planes' ranges, 73 to 97 for the ceiling and 84 to 104 for the
            // floor.
            inRange = inRange && frame[i] >= 73 && frame[i] <= 104;
        }
    });
    runScene<PlasmaflyScene>(platform, state);
    EXPECT_TRUE(inRange);
}

}  // namespace
