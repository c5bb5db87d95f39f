/*
 * Checks the arithmetic of camera steering: a camera is set up, steerCamera receives a heading
 * pair and a scripted platform, and the resulting position, heading, horizon and speed are
 * compared with worked 16-bit values. The single-pass tests go through steeredOnce, which also
 * pins the order of the input readings. The tests of several passes keep one camera and one
 * platform, and call readScanCode after each pass to move the script to its next step.
 */
#include "engine/camera_steering.h"

#include <gtest/gtest.h>

#include "platform/scripted/scripted_platform.h"

namespace {

Camera cameraAt(uint16_t heading, int16_t horizon, int16_t speed) {
    Camera camera;
    camera.heading = heading;
    camera.horizon = horizon;
    camera.speed = speed;
    return camera;
}

Camera steeredOnce(Camera camera, HeadingPair heading, InputStep input = {}) {
    ScriptedPlatform platform({input});
    steerCamera(camera, heading, platform);
    // Exactly one motion reading, then one button reading.
    EXPECT_EQ(platform.calls().size(), 2u);
    EXPECT_EQ(platform.calls()[0].kind, CallKind::readMouseMotion);
    EXPECT_EQ(platform.calls()[1].kind, CallKind::readMouseButtons);
    return camera;
}

TEST(SteerCamera, MovesAlongTheHeadingItWasDrawnWith) {
    struct Case {
        const char* name;
        int16_t speed;
        HeadingPair heading;
        uint16_t posX;
        uint16_t posY;
    };
    // The expected positions fit posX -= speed * headingCos / 8 and posY += speed * headingSin / 8
    // from a start at 0, cut toward zero and then to 16 bits. In the first case -9 * -106 = 954
    // gives posX -119, and -9 * -68 = 612 gives posY 76. In the last, -32768 * 127 / 8 = -520192,
    // whose low 16 bits are 4096.
    const Case cases[] = {
        {"checkerfly first pass", -9, {-68, -106}, static_cast<uint16_t>(-119), 76},
        {"mazewalk first pass",
         -5,
         {104, -74},
         static_cast<uint16_t>(-46),
         static_cast<uint16_t>(-65)},
        {"truncation toward zero", -9, {127, 0}, 0, static_cast<uint16_t>(-142)},
        {"heading 0 moves posX only", -9, {0, 127}, 142, 0},
        {"low 16 bits of a large quotient", -32768, {127, 0}, 0, 4096},
    };
    for (const Case& c : cases) {
        const Camera camera = steeredOnce(cameraAt(150, -50, c.speed), c.heading);
        EXPECT_EQ(camera.posX, c.posX) << c.name;
        EXPECT_EQ(camera.posY, c.posY) << c.name;
        EXPECT_EQ(camera.heading, 150) << c.name;
        EXPECT_EQ(camera.horizon, -50) << c.name;
        EXPECT_EQ(camera.speed, c.speed) << c.name;
    }
}

TEST(SteerCamera, HorizontalMotionTurnsByHalfRoundedDown) {
    struct Case {
        int16_t h;
        uint16_t heading;
    };
    // The motion is halved as an unsigned word, so a negative count adds a large number whose low
    // byte holds the small turn: -1 is FFFFh, half of it is 7FFFh, and its low byte FFh is one
    // step left. For -32768 the half is 4000h, which leaves the low byte at 150.
    const Case cases[] = {
        {-3, 32916},  // adds 7FFEh: low byte 148, two steps left
        {3, 151},
        {1, 150},
        {-1, static_cast<uint16_t>(150 + 0x7FFF)},
        {-32768, static_cast<uint16_t>(150 + 0x4000)},
    };
    for (const Case& c : cases) {
        const Camera camera = steeredOnce(cameraAt(150, -50, 0), {}, {c.h, 0, 0, 0});
        EXPECT_EQ(camera.heading, c.heading) << "h " << c.h;
    }
    EXPECT_EQ(steeredOnce(cameraAt(150, -50, 0), {}, {-3, 0, 0, 0}).heading & 255, 148);
}

TEST(SteerCamera, VerticalMotionMovesTheHorizonUnclamped) {
    // The sum wraps at 16 bits instead of stopping at a limit, so 32767 + 1 becomes -32768.
    EXPECT_EQ(steeredOnce(cameraAt(0, -50, 0), {}, {0, 7, 0, 0}).horizon, -43);
    EXPECT_EQ(steeredOnce(cameraAt(0, 32767, 0), {}, {0, 1, 0, 0}).horizon, -32768);
    EXPECT_EQ(steeredOnce(cameraAt(0, -32768, 0), {}, {0, -1, 0, 0}).horizon, 32767);
}

TEST(SteerCamera, ButtonsChangeTheSpeed) {
    // Each entry equals (mask >> 1) - (mask & 1): mask 6 gives 3, mask 7 gives 3 - 1 = 2. The
    // whole word takes part, which is why FFFFh adds 7FFFh - 1 below.
    const int changes[] = {0, -1, 1, 0, 2, 1, 3, 2};
    for (uint16_t mask = 0; mask < 8; ++mask) {
        const Camera camera = steeredOnce(cameraAt(0, 0, -9), {}, {0, 0, mask, 0});
        EXPECT_EQ(camera.speed, -9 + changes[mask]) << "mask " << mask;
    }
    EXPECT_EQ(steeredOnce(cameraAt(0, 0, 0), {}, {0, 0, 0xFFFF, 0}).speed, 0x7FFF - 1);
    EXPECT_EQ(steeredOnce(cameraAt(0, 0, 32767), {}, {0, 0, 2, 0}).speed, -32768);
    EXPECT_EQ(steeredOnce(cameraAt(0, 0, -32768), {}, {0, 0, 1, 0}).speed, 32767);
}

TEST(SteerCamera, RightButtonStopsThenReverses) {
    Camera camera = cameraAt(150, -50, -9);
    ScriptedPlatform platform(std::vector<InputStep>(12, InputStep{0, 0, 2, 0}));
    const HeadingPair heading = {-68, -106};
    for (int pass = 1; pass <= 12; ++pass) {
        const Camera before = camera;
        steerCamera(camera, heading, platform);
        platform.readScanCode();  // next pass's readings
        // Nine passes have raised the speed from -9 to 0. This pass raises it to 1 but must not
        // move the camera, which shows that the move uses the speed from before the button is
        // applied.
        if (pass == 10) {
            EXPECT_EQ(before.speed, 0);
            EXPECT_EQ(camera.posX, before.posX);
            EXPECT_EQ(camera.posY, before.posY);
        }
    }
    EXPECT_EQ(camera.speed, 3);
}

TEST(SteerCamera, RightwardDriftOfOneNeverTurnsLeftwardTurnsEveryPass) {
    struct Case {
        int16_t h;
        int stepsAfter10;
    };
    // Half of 1 is 0, so ten passes add nothing; each -1 adds 7FFFh, one step left in the low
    // byte, and ten passes take it from 150 to 140.
    for (const Case c : {Case{1, 0}, Case{-1, -10}}) {
        Camera camera = cameraAt(150, -50, 0);
        ScriptedPlatform platform(std::vector<InputStep>(10, InputStep{c.h, 0, 0, 0}));
        for (int pass = 0; pass < 10; ++pass) {
            steerCamera(camera, {}, platform);
            platform.readScanCode();
        }
        EXPECT_EQ(camera.heading & 255, (150 + c.stepsAfter10) & 255) << "h " << c.h;
    }
}

}  // namespace
