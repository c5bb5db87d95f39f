/*
 * Checks controller input at two levels. The stick rule alone, from axis value to parts to whole
 * counts, is run against a shared table. The whole of ControllerInput is then driven through
 * virtual controllers: a test sets axes and buttons, SDL turns them into events, the fixture hands
 * these to the input, and one reading is taken for each pass. Fractions of a count are carried
 * from pass to pass, so the order of the steps matters in both.
 */
#include "platform/sdl/controller_input.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <vector>

#include "platform/sdl/stick_motion.h"

namespace {

// The stick rule by the table of cases that the page's gamepad rule reads too.
TEST(StickMotion, FollowsTheTableOfCases) {
    std::ifstream file(FLIGHT_FIXTURES_DIR "/stick_motion.json");
    ASSERT_TRUE(file) << "cannot read " << FLIGHT_FIXTURES_DIR "/stick_motion.json";
    const nlohmann::json table = nlohmann::json::parse(file);
    ASSERT_FALSE(table.at("parts").empty());
    for (const nlohmann::json& reading : table.at("parts")) {
        EXPECT_EQ(stickParts(reading.at(0).get<int16_t>()), reading.at(1).get<int32_t>())
            << "axis " << reading.at(0);
    }
    // A counter keeps the part of a count not yet given out, so each case starts with a new one
    // and feeds it the parts in order.
    for (const nlohmann::json& testCase : table.at("counting")) {
        StickCounter counter;
        std::vector<int32_t> counts;
        for (const nlohmann::json& parts : testCase.at("parts")) {
            counts.push_back(counter.take(parts.get<int32_t>()));
        }
        EXPECT_EQ(counts, testCase.at("counts").get<std::vector<int32_t>>()) << testCase.at("name");
    }
    // The two axes have a counter each, so what is left over from one never adds to the other.
    for (const nlohmann::json& testCase : table.at("passes")) {
        StickCounter across;
        StickCounter along;
        std::vector<std::vector<int32_t>> motion;
        for (const nlohmann::json& stick : testCase.at("sticks")) {
            motion.push_back({across.take(stickParts(stick.at(0).get<int16_t>())),
                              along.take(stickParts(stick.at(1).get<int16_t>()))});
        }
        EXPECT_EQ(motion, testCase.at("motion").get<std::vector<std::vector<int32_t>>>())
            << testCase.at("name");
    }
}

// A virtual controller in SDL's own game controller layer, attached while the input listens.
class VirtualController : public ::testing::Test {
  protected:
    // If this fails, the test's body is skipped but TearDown still runs.
    void SetUp() override { ASSERT_EQ(SDL_Init(SDL_INIT_GAMECONTROLLER), 0) << SDL_GetError(); }

    // The order matters: the input lets go of its controllers and the test closes its own handles
    // while SDL is still running, since SDL_Quit ends the subsystem they belong to.
    void TearDown() override {
        input.closeAll();
        for (SDL_Joystick* joystick : joysticks) {
            SDL_JoystickClose(joystick);
        }
        SDL_Quit();
    }

    // Attaches a controller with SDL's full set of axes and buttons, so SDL's controller constants
    // can serve as indexes on the raw joystick. The test needs its own open handle to move them.
    // Pumping before the return lets the input handle the arrival event first.
    SDL_Joystick* plugIn() {
        SDL_VirtualJoystickDesc desc{};
        desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
        desc.naxes = SDL_CONTROLLER_AXIS_MAX;
        desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
        const int device = SDL_JoystickAttachVirtualEx(&desc);
        EXPECT_GE(device, 0) << SDL_GetError();
        SDL_Joystick* joystick = SDL_JoystickOpen(device);
        EXPECT_NE(joystick, nullptr) << SDL_GetError();
        joysticks.push_back(joystick);
        pump();
        return joystick;
    }

    // What a pass sees: SDL's queue handled as the platform does, then one reading.
    ControllerInput::Reading pass() {
        // Virtual axes and buttons take effect only when SDL updates its joysticks, so a reading
        // without this would show the state before the change.
        pump();
        return input.read();
    }

    // Empties the queue, offering every event to the input. When handle returns true the event was
    // an Esc key change, and escape says whether it was pressed or released.
    void pump() {
        SDL_Event event;
        SDL_PumpEvents();
        while (SDL_PollEvent(&event) != 0) {
            bool escape = false;
            if (input.handle(event, escape)) {
                escapes.push_back(escape);
            }
        }
    }

    ControllerInput input;
    // The test's own handles, closed in TearDown.
    std::vector<SDL_Joystick*> joysticks;
    // Esc changes in the order they came, true for pressed.
    std::vector<bool> escapes;
};

TEST_F(VirtualController, StickButtonsAndBackAsThePlatformReadsThem) {
    EXPECT_EQ(pass().horizontal, 0);  // nothing plugged in yet
    SDL_Joystick* pad = plugIn();
    struct Step {
        int16_t x;
        int16_t y;
        int button;            // held this pass, or -1
        int16_t rightTrigger;  // raw: a virtual trigger's -32768..32767 is SDL's 0..32767
        int32_t horizontal;
        int32_t vertical;
        uint16_t buttons;
    };
    // The stick at 19660 is 0.6 of its range and gives 2 counts; fully up gives -8. A raw trigger
    // value of 19660 becomes (19660 + 32768) / 2 = 26214, which is 0.8 of SDL's range. The left
    // shoulder is button 1, the right shoulder and right trigger are both 2, and A is 4.
    const Step steps[] = {
        {19660, -32768, -1, -32768, 2, -8, 0},
        {13107, 0, -1, -32768, 0, 0, 0},  // 0.4: half a count a pass...
        {13107, 0, -1, -32768, 1, 0, 0},  // ...carried over
        {0, 0, SDL_CONTROLLER_BUTTON_LEFTSHOULDER, -32768, 0, 0, 1},
        {0, 0, -1, 19660, 0, 0, 2},   // right trigger at 0.8
        {0, 0, -1, -13107, 0, 0, 0},  // at 0.3: not pulled
        {0, 0, SDL_CONTROLLER_BUTTON_A, -32768, 0, 0, 4},
        {0, 0, SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, -32768, 0, 0, 2},
    };
    int pressed = -1;
    for (const Step& step : steps) {
        SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_LEFTX, step.x);
        SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_LEFTY, step.y);
        SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, step.rightTrigger);
        // The last step's button is let go first, so each reading shows one button at most.
        if (pressed >= 0) {
            SDL_JoystickSetVirtualButton(pad, pressed, 0);
        }
        pressed = step.button;
        if (pressed >= 0) {
            SDL_JoystickSetVirtualButton(pad, pressed, 1);
        }
        const ControllerInput::Reading reading = pass();
        EXPECT_EQ(reading.horizontal, step.horizontal) << "x " << step.x;
        EXPECT_EQ(reading.vertical, step.vertical) << "y " << step.y;
        EXPECT_EQ(reading.buttons, step.buttons) << "button " << step.button;
    }

    // A second controller adds up with the first.
    SDL_Joystick* second = plugIn();
    SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_LEFTX, 32767);
    SDL_JoystickSetVirtualAxis(second, SDL_CONTROLLER_AXIS_LEFTX, 19660);
    // Full deflection gives 8 and 0.6 gives 2. The two halves in the steps above made a whole
    // count, so no remainder disturbs the sum.
    EXPECT_EQ(pass().horizontal, 10);

    // Back is Esc: pressed, then released.
    SDL_JoystickSetVirtualButton(second, SDL_CONTROLLER_BUTTON_BACK, 1);
    // A pass is needed between press and release: both set before one update would leave SDL no
    // change to report.
    pass();
    SDL_JoystickSetVirtualButton(second, SDL_CONTROLLER_BUTTON_BACK, 0);
    pass();
    // Exactly two entries, so none of the buttons pressed earlier was taken for Esc.
    EXPECT_EQ(escapes, (std::vector<bool>{true, false}));
}

}  // namespace
