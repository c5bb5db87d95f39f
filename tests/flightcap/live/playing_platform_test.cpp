/*
 * Replays a steered flight through a PlayingPlatform and checks that the window behind it shows
 * the same frames as the flight flown directly. For each scene one ScriptedPlatform flies the
 * script to give the reference frames, and another then stands in for the window in each case. The
 * steering has to come from the flight and only a held Esc from the window, so the window's input
 * is made to differ from the flight's.
 */
#include "tools/flightcap/live/playing_platform.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tools/flightcap/input/input_script.h"

namespace {

using Frame = std::array<uint8_t, frameBufferSize>;

// A flight that steers every way and sees keys that do not end it.
std::vector<InputStep> steeredFlight(size_t passes) {
    // 0x9E and 0x81 are the release codes of 0x1E and of Esc (1): the high bit marks a release, so
    // neither may end the flight.
    const InputStep pattern[] = {
        {25, -3, 1, 0}, {-40, 7, 0, 0x1E}, {3, 0, 2, 0x9E}, {0, -12, 4, 0x81}, {0, 0, 0, 0},
    };
    std::vector<InputStep> steps;
    for (size_t pass = 0; pass < passes; ++pass) {
        steps.push_back(pattern[pass % std::size(pattern)]);
    }
    return flightOfScript(steps);
}

// The frames a platform presents, in order.
void collectFrames(ScriptedPlatform& platform, std::vector<Frame>& frames) {
    // Only a pointer to the bytes arrives, so they are copied; frames is held by reference and has
    // to outlive the run.
    platform.onFrame([&frames](uint32_t, const uint8_t* bytes) {
        std::copy_n(bytes, frameBufferSize, frames.emplace_back().begin());
    });
}

struct PlayCase {
    const char* name;
    std::optional<uint32_t> windowEscAt;  // the pass whose keyboard sample finds Esc held
    // Passes count from 0 and the one that reads Esc is still shown, so Esc at 11 gives 12.
    uint32_t expectedPasses;
};

// The window's own mouse and keys move and press all the time; only Esc held counts.
TEST(PlayingPlatform, ShowsTheScriptsFramesUntilItEndsOrEscIsHeld) {
    const std::vector<InputStep> flight = steeredFlight(30);
    const PlayCase cases[] = {
        {"played to its end", std::nullopt, 30},
        {"Esc held midway", 11, 12},
        {"Esc held in the first pass", 0, 1},
    };
    for (const SceneEntry& scene : sceneEntries()) {
        std::vector<Frame> expected;
        ScriptedPlatform direct(flight, false);
        collectFrames(direct, expected);
        auto directState = std::make_unique<SceneState>();
        scene.run(direct, *directState);

        for (const PlayCase& play : cases) {
            SCOPED_TRACE(std::string(scene.name) + ", " + play.name);
            // Forty steps outlast the flight's 30 passes, so the window's own script cannot run
            // out first and end the run.
            std::vector<InputStep> windowInput(40, InputStep{300, -200, 7, 0x1E});
            if (play.windowEscAt) {
                windowInput[*play.windowEscAt].scanCode = 1;
            }
            ScriptedPlatform window(windowInput, false);
            std::vector<Frame> shown;
            collectFrames(window, shown);
            PlayingPlatform player(window, flight);
            auto state = std::make_unique<SceneState>();
            EXPECT_EQ(scene.run(player, *state), 0);
            EXPECT_TRUE(window.exited());
            EXPECT_EQ(window.exitStatus(), 0);
            EXPECT_EQ(player.passes(), play.expectedPasses);
            EXPECT_EQ(window.passes(), play.expectedPasses) << "the window is read every pass";
            EXPECT_EQ(window.palette(), direct.palette());
            ASSERT_EQ(shown.size(), play.expectedPasses);
            for (size_t pass = 0; pass < shown.size(); ++pass) {
                ASSERT_EQ(shown[pass], expected[pass]) << "pass " << pass;
            }
        }
    }
}

}  // namespace
