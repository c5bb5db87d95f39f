/*
 * Checks MazewalkScene from its generated planes to the movement of its camera. The texture tests
 * compare the palette and both planes with fixed values and with the scene's own height function;
 * the next ones cover row scale and shading. The bounce tests call afterSteering on a camera and a
 * texture block, where one floor byte decides whether the speed changes sign. The last test runs
 * the whole scene for a single pass.
 */
#include "scenes/mazewalk/mazewalk_scene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <memory>

#include "tests/scenes/scene_fixture.h"

namespace {

TEST(Mazewalk, PaletteOfThreeSineWaves) {
    const GeneratedScene<MazewalkScene> scene;
    expectPalette(scene, {
                             {0, {31, 31, 31}},
                             {1, {35, 33, 32}},
                             {4, {46, 40, 37}},
                             {16, {60, 60, 53}},
                             {20, {50, 62, 57}},
                             {32, {8, 53, 62}},
                             {64, {62, 0, 31}},
                             {128, {31, 31, 31}},
                             {236, {10, 0, 6}},
                             {240, {2, 3, 10}},
                             {248, {6, 15, 21}},
                             {255, {29, 31, 31}},
                         });
}

TEST(Mazewalk, FloorOfPathsAndWalls) {
    const GeneratedScene<MazewalkScene> scene;
    EXPECT_EQ(scene.floorTexel(0, 0), 0);
    EXPECT_EQ(scene.noise.seed, 0u);  // never draws
    int walls = 0;
    int lowWalls = 0;
    for (int row = 0; row < 128; ++row) {
        for (int column = 0; column < 256; ++column) {
            const int h = MazewalkScene::height(static_cast<uint8_t>(column),
                                                static_cast<uint8_t>(row), scene.sine);
            const int texel = scene.floorTexel(row, column);
            // A height up to 140 is a path, whose texel is 0 or 4 in squares of 16: row 0, column
            // 16 gives 4, and row 16, column 16 gives 0.
            if (h <= 140) {
                const int chequer = ((column ^ row) & 16) >> 2;
                ASSERT_EQ(texel, chequer) << "path at row " << row << ", column " << column;
                continue;
            }
            ++walls;
            // Walls of texel 1 to 4 are counted apart because the bounce reverses only above 4, so
            // these do not stop the camera.
            lowWalls += texel <= 4;
            ASSERT_TRUE(texel >= 1 && texel <= 21) << row << "," << column;
            // The second range of columns is the first moved on by 128, as the plane repeats.
            const bool inRegion =
                row >= 66 && row <= 124 &&
                ((column >= 66 && column <= 124) || (column >= 194 && column <= 252));
            ASSERT_TRUE(inRegion) << "wall at row " << row << ", column " << column;
        }
    }
    EXPECT_EQ(walls, 5216);
    EXPECT_EQ(lowWalls, 394);
    EXPECT_TRUE(repeatsEvery128Columns(scene.block->floorPlane()));
}

TEST(Mazewalk, CeilingHoldsOnlyTheShiftedHeight) {
    const GeneratedScene<MazewalkScene> scene;
    EXPECT_EQ(scene.ceilingTexel(0, 0), 0);
    for (int i = 0; i < 32768; ++i) {
        const int texel = scene.block->ceilingPlane()[i];
        // Read as signed bytes, these are the values -8 to 7.
        ASSERT_TRUE(texel <= 7 || texel >= 248) << i;
    }
    EXPECT_TRUE(repeatsEvery128Columns(scene.block->ceilingPlane()));
}

TEST(Mazewalk, RowScaleBobsOnTheFloorAndWrapsOnTheDoubling) {
    SineTable sine;
    // rowScale takes the floor's bob from this table, so it must be filled with the scene's own
    // argument first.
    buildSineTable(sine, MazewalkScene::sineArgument);
    struct Case {
        int depth;
        bool ceiling;
        uint16_t frame;
        int scale;
    };
    // The scales fit a quotient over twice the depth, wrapped to 16 bits. For the ceiling it is
    // -30720 / (2 * depth): -89 gives -30720 / -178 = 172, and 32767 doubles to -2 and gives
    // 15360. For the floor at frame 0 it is 26624 / (2 * depth): 62 gives 26624 / 124 = 214.
    const Case cases[] = {
        {1, false, 0, 13312},        {62, false, 0, 214},     {111, false, 0, 119},
        {1, false, 64, 15344},       {62, false, 64, 247},    {111, false, 64, 138},
        {1, false, 192, 11280},      {62, false, 192, 181},   {111, false, 192, 101},
        {1, false, 256 + 64, 15344},  // only the low byte of frame selects the sample
        {16384, false, 0, 0},        {20000, false, 0, -1},   {-1, true, 0, 15360},
        {-2, true, 0, 7680},         {-89, true, 0, 172},     {-16384, true, 0, 0},
        {-20000, true, 0, -1},       {32767, true, 0, 15360}, {-32767, true, 0, -15360},
        {-32768, true, 0, 0},   // doubled to 0: the chosen scale
        {-1, true, 64, 15360},  // the ceiling does not bob
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MazewalkScene::rowScale(static_cast<int16_t>(c.depth), c.ceiling, c.frame, sine),
                  c.scale)
            << "depth " << c.depth << (c.ceiling ? " ceiling" : " floor") << ", frame " << c.frame;
    }
}

TEST(Mazewalk, ShadingShiftsByFloorOfDepthOverEight) {
    // Each row is texel, depth, result, and the results fit texel + floor(depth / 8) - 20, kept to
    // a byte. Texel 4 at depth 1 gives -16, which is 240; 255 at depth -89 gives 255 - 12 - 20 =
    // 223.
    expectShading<MazewalkScene>({
        {4, 1, 240},
        {0, 1, 236},
        {0, 111, 249},
        {21, 160, 21},
        {0, -1, 235},
        {255, -1, 234},
        {255, -89, 223},
    });
}

TEST(Mazewalk, WallBounceProbesBesideTheCamera) {
    const GeneratedScene<MazewalkScene> scene;
    struct Case {
        const char* name;
        uint16_t posX;
        uint16_t posY;
        int16_t speed;
        int16_t speedAfter;
    };
    // Floor row 100, column 100 lies inside a wall region; probe offset 32768 - P with
    // P = (posX and 7F00h) + (posY shr 8).
    const uint16_t wallOffset = 100 * 256 + 100;
    // The reversing cases below mean something only if this texel is above 4.
    ASSERT_GT(scene.block->bytes[wallOffset], 4);
    // Works the probe backwards: the offset is 6464h, so P is 8000h - 6464h = 1B9Ch, whose high
    // byte goes into posX as 1B00h and whose low byte goes into posY as 9C00h.
    const auto wallPosX = static_cast<uint16_t>((32768 - wallOffset) & 0x7F00);
    const auto wallPosY = static_cast<uint16_t>(((32768 - wallOffset) & 0xFF) << 8);
    // In the first case posX is FFD2h and posY FFBFh, so P is 7F00h + FFh = 7FFFh and the offset
    // is 1. In the last, 32768 does not fit in 16 bits, so the reversed speed wraps back to
    // -32768.
    const Case cases[] = {
        {"first pass: offset 1, a path", static_cast<uint16_t>(-46), static_cast<uint16_t>(-65), -5,
         -5},
        {"P 0 reads the ceiling's first texel", 0x80FF, 0x00FF, -5, -5},
        {"a wall reverses", wallPosX, wallPosY, -5, 5},
        {"-32768 stays -32768", wallPosX, wallPosY, -32768, -32768},
    };
    for (const Case& c : cases) {
        Camera camera;
        camera.posX = c.posX;
        camera.posY = c.posY;
        camera.speed = c.speed;
        MazewalkScene::afterSteering(camera, *scene.block);
        EXPECT_EQ(camera.speed, c.speedAfter) << c.name;
    }
}

TEST(Mazewalk, WallBounceReadsTheOneProbeByteUnsignedAndReversesAbove4) {
    // A block of zeros but for one byte: any other offset, a signed read or another threshold
    // gives another speed. Camera posX 3A00h, posY 5B00h: P = 3A00h + 5Bh, offset 8000h - P.
    constexpr uint16_t posX = 0x3A00;
    constexpr uint16_t posY = 0x5B00;
    // 45A5h, which is row 69, column 165 of the floor.
    constexpr int offset = 0x8000 - 0x3A5B;
    struct Case {
        const char* name;
        uint16_t posX;
        uint16_t posY;
        int byteAt;
        uint8_t value;
        int16_t speedAfter;  // from -5
    };
    // The neighbours hold 21, a value that would reverse the speed if the probe were one column or
    // row off. A signed read would take 255 as -1, which is not above 4.
    const Case cases[] = {
        {"a wall texel of 5", posX, posY, offset, 5, 5},
        {"the highest low wall texel, 4", posX, posY, offset, 4, -5},
        {"a texel of 1", posX, posY, offset, 1, -5},
        {"255 is read unsigned", posX, posY, offset, 255, 5},
        {"the wall's edge one column on", posX, posY, offset + 1, 21, -5},
        {"the wall's edge one column back", posX, posY, offset - 1, 21, -5},
        {"the wall's edge one row on", posX, posY, offset + 256, 21, -5},
        {"the wall's edge one row back", posX, posY, offset - 256, 21, -5},
        // Bit 15 and the low byte of posX, and the low byte of posY, do not move the probe.
        {"posX BAFFh, posY 5BFFh", 0xBAFF, 0x5BFF, offset, 5, 5},
        // P = 0: the byte one past the floor plane, the ceiling's first texel.
        {"P 0 reads offset 32768", 0x8000, 0x00FF, 32768, 9, 5},
        {"P 0 does not read offset 0", 0x8000, 0x00FF, 0, 9, -5},
        {"P 7FFFh reads offset 1", 0x7F00, 0xFF00, 1, 5, 5},
    };
    for (const Case& c : cases) {
        auto block = std::make_unique<TextureBlock>();
        std::fill(std::begin(block->bytes), std::end(block->bytes), uint8_t{0});
        // The only byte that is not 0, so a reversal proves that the probe read this offset.
        block->bytes[c.byteAt] = c.value;
        Camera camera;
        camera.posX = c.posX;
        camera.posY = c.posY;
        camera.speed = -5;
        MazewalkScene::afterSteering(camera, *block);
        EXPECT_EQ(camera.speed, c.speedAfter) << c.name;
        EXPECT_EQ(camera.posX, c.posX) << c.name;  // only the speed changes
    }
}

TEST(Mazewalk, EndsInGraphicsModeAfterTheFirstPassMoves) {
    SceneState state;
    ScriptedPlatform platform({{0, 0, 0, 1}});
    EXPECT_EQ(runScene<MazewalkScene>(platform, state), 0);
    // The pass that ends the scene still moves the camera. This position probes offset 1, a path,
    // so the speed stays -5.
    EXPECT_EQ(state.camera.posX, static_cast<uint16_t>(-46));
    EXPECT_EQ(state.camera.posY, static_cast<uint16_t>(-65));
    EXPECT_EQ(state.camera.speed, -5);
    EXPECT_EQ(platform.mode(), DisplayMode::graphics);
}

}  // namespace
