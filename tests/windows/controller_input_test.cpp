#include "platform/windows/controller_input.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <vector>

namespace {

// Controllers in the four XInput slots; an empty optional is an empty slot.
struct Pads {
    std::array<bool, 4> connected = {};
    std::array<XINPUT_GAMEPAD, 4> pads = {};
    std::vector<DWORD> asked;

    ControllerInput::StateReader reader() {
        return [this](DWORD slot, XINPUT_STATE& state) {
            asked.push_back(slot);
            state.Gamepad = pads[slot];
            return connected[slot];
        };
    }
};

XINPUT_GAMEPAD stick(SHORT x, SHORT y) {
    XINPUT_GAMEPAD pad = {};
    pad.sThumbLX = x;
    pad.sThumbLY = y;
    return pad;
}

TEST(XInputReading, TheStickRuleWithUpwardTurnedToward) {
    // XInput's stick counts up as positive; the mouse counts motion toward the user positive.
    struct Case {
        SHORT x;
        SHORT y;
        int32_t horizontal;  // counts in one pass
        int32_t vertical;
    };
    const Case cases[] = {
        {0, 0, 0, 0},
        {6553, -6553, 0, 0},      // a fifth of the travel: still dead
        {32767, 0, 8, 0},         // full deflection: 8 counts a pass
        {-32768, 32767, -8, -8},  // full left, full up
        {0, -32768, 0, 8},        // full down
        {19660, -19660, 2, 2},    // 0.6: (600 - 200)^2 / 80000 = 2
    };
    for (const Case& c : cases) {
        Pads pads;
        pads.connected[0] = true;
        pads.pads[0] = stick(c.x, c.y);
        ControllerInput input(pads.reader());
        const ControllerInput::Reading reading = input.read();
        EXPECT_EQ(reading.horizontal, c.horizontal) << c.x << "," << c.y;
        EXPECT_EQ(reading.vertical, c.vertical) << c.x << "," << c.y;
    }
}

TEST(XInputReading, FractionsCarryFromPassToPass) {
    Pads pads;
    pads.connected[2] = true;
    pads.pads[2] = stick(9830, 0);  // 0.3: 10000 parts a pass, a count every 8 passes
    ControllerInput input(pads.reader());
    int32_t total = 0;
    for (int pass = 0; pass < 16; ++pass) {
        total += input.read().horizontal;
    }
    EXPECT_EQ(total, 2);
}

TEST(XInputReading, ButtonsAsTheMouseAndBackAsEsc) {
    struct Case {
        WORD buttons;
        BYTE leftTrigger;
        BYTE rightTrigger;
        uint16_t mask;
        bool back;
    };
    const Case cases[] = {
        {0, 0, 0, 0, false},
        {XINPUT_GAMEPAD_LEFT_SHOULDER, 0, 0, 1, false},
        {0, 128, 0, 1, false},  // past half of the trigger's travel
        {0, 127, 127, 0, false},
        {XINPUT_GAMEPAD_RIGHT_SHOULDER, 0, 0, 2, false},
        {0, 0, 255, 2, false},
        {XINPUT_GAMEPAD_A, 0, 0, 4, false},
        {XINPUT_GAMEPAD_B | XINPUT_GAMEPAD_X | XINPUT_GAMEPAD_START, 0, 0, 0, false},
        {XINPUT_GAMEPAD_BACK, 0, 0, 0, true},
        {XINPUT_GAMEPAD_A | XINPUT_GAMEPAD_LEFT_SHOULDER, 0, 200, 7, false},
    };
    for (const Case& c : cases) {
        Pads pads;
        pads.connected[1] = true;
        pads.pads[1].wButtons = c.buttons;
        pads.pads[1].bLeftTrigger = c.leftTrigger;
        pads.pads[1].bRightTrigger = c.rightTrigger;
        ControllerInput input(pads.reader());
        const ControllerInput::Reading reading = input.read();
        EXPECT_EQ(reading.buttons, c.mask) << c.buttons;
        EXPECT_EQ(reading.back, c.back) << c.buttons;
    }
}

TEST(XInputReading, EveryControllerCountsAndEmptySlotsAreAskedSeldom) {
    Pads pads;
    pads.connected[0] = true;
    pads.connected[3] = true;
    pads.pads[0] = stick(32767, 0);
    pads.pads[3] = stick(32767, 0);
    pads.pads[3].wButtons = XINPUT_GAMEPAD_A;
    ControllerInput input(pads.reader());
    const ControllerInput::Reading first = input.read();
    EXPECT_EQ(first.horizontal, 16);
    EXPECT_EQ(first.buttons, 4);
    EXPECT_EQ(pads.asked, (std::vector<DWORD>{0, 1, 2, 3}));
    // Slots 1 and 2 are empty: not asked again for 70 passes, then asked again, so a
    // controller plugged in during the flight counts within a second.
    pads.asked.clear();
    for (int pass = 0; pass < 70; ++pass) {
        input.read();
    }
    EXPECT_EQ(std::count(pads.asked.begin(), pads.asked.end(), 1), 0);
    pads.connected[1] = true;
    pads.pads[1] = stick(-32768, 0);
    EXPECT_EQ(input.read().horizontal, 8);  // 8 + 8 - 8
}

}  // namespace
