/*
 * Polls the XInput slots once a pass and merges every connected controller into one reading. Stick
 * deflections are summed as fractional parts, then turned into whole counts by two counters that
 * outlive the call; buttons are ORed together. Calling read more than once a pass would count
 * motion twice and shorten the wait on empty slots.
 */
#include "platform/windows/controller_input.h"

namespace {

// Half of a trigger's travel (0..255), as the other desktops take a trigger above one half.
constexpr BYTE triggerPressed = 127;

// XInput counts a stick's vertical axis positive upward; the mouse counts motion toward the
// user positive, as SDL's axis does: the axis turned over, -32768 taken as -32767.
int16_t downward(SHORT upward) {
    // Plain negation of -32768 gives 32768, which wraps back to -32768 in 16 bits and would turn
    // full down into full up.
    return static_cast<int16_t>(upward == -32768 ? 32767 : -upward);
}

}  // namespace

ControllerInput::StateReader ControllerInput::systemReader() {
    using GetState = DWORD(WINAPI*)(DWORD, XINPUT_STATE*);
    // Looked up on the first call only; the library is never freed, so the pointer stays valid.
    static const GetState getState = [] {
        const HMODULE library =
            LoadLibraryExW(L"xinput1_4.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
        return library == nullptr ? nullptr
                                  : reinterpret_cast<GetState>(reinterpret_cast<void*>(
                                        GetProcAddress(library, "XInputGetState")));
    }();
    return [](DWORD slot, XINPUT_STATE& state) {
        return getState != nullptr && getState(slot, &state) == ERROR_SUCCESS;
    };
}

ControllerInput::Reading ControllerInput::read() {
    int32_t horizontalParts = 0;
    int32_t verticalParts = 0;
    Reading reading;
    for (DWORD slot = 0; slot < slots; ++slot) {
        if (passesUntilLook_[slot] > 0) {
            --passesUntilLook_[slot];
            continue;
        }
        XINPUT_STATE state = {};
        if (!reader_(slot, state)) {
            // The next 70 calls only count down; the 71st asks again.
            passesUntilLook_[slot] = passesBetweenEmptyLooks;
            continue;
        }
        const XINPUT_GAMEPAD& pad = state.Gamepad;
        // The dead zone applies to each stick before summing. An axis of 16384 gives deflection
        // 500 and 90000 parts: one count, with 10000 carried over.
        horizontalParts += stickParts(pad.sThumbLX);
        verticalParts += stickParts(downward(pad.sThumbLY));
        if ((pad.wButtons & XINPUT_GAMEPAD_LEFT_SHOULDER) != 0 ||
            pad.bLeftTrigger > triggerPressed) {
            reading.buttons |= 1;
        }
        if ((pad.wButtons & XINPUT_GAMEPAD_RIGHT_SHOULDER) != 0 ||
            pad.bRightTrigger > triggerPressed) {
            reading.buttons |= 2;
        }
        if ((pad.wButtons & XINPUT_GAMEPAD_A) != 0) {
            reading.buttons |= 4;
        }
        if ((pad.wButtons & XINPUT_GAMEPAD_BACK) != 0) {
            reading.back = true;
        }
    }
    reading.horizontal = horizontal_.take(horizontalParts);
    reading.vertical = vertical_.take(verticalParts);
    return reading;
}
