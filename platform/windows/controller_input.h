// Game controllers through XInput (xinput1_4.dll, part of Windows) as more of the mouse, by the
// desktop's rule: each pass the left stick adds motion counts (platform/desktop/stick_motion.h),
// the left shoulder button or trigger holds the left mouse button, the right ones the right
// button, A the middle one, and Back is the Esc key. All four XInput slots count.
//
// The state of a slot comes from a reader handed in, so tests give controllers of their own;
// the program's reader calls XInputGetState.
#pragma once

#include <windows.h>
// windows.h first: xinput.h needs its types.
#include <xinput.h>

#include <array>
#include <cstdint>
#include <functional>

#include "platform/desktop/stick_motion.h"

class ControllerInput {
  public:
    // Fills `state` for slot 0..3 and returns true where a controller is connected there.
    using StateReader = std::function<bool(DWORD slot, XINPUT_STATE& state)>;

    // XInputGetState from xinput1_4.dll; without that DLL no controller is ever connected.
    static StateReader systemReader();

    explicit ControllerInput(StateReader reader) : reader_(std::move(reader)) {}

    // This pass's stick motion in whole counts, the mouse buttons held (DOS mask) and whether
    // Back is held on any controller.
    struct Reading {
        int32_t horizontal = 0;
        int32_t vertical = 0;
        uint16_t buttons = 0;
        bool back = false;
    };
    Reading read();

  private:
    static constexpr DWORD slots = XUSER_MAX_COUNT;
    // A slot found empty is asked again only this many passes later: on Windows, asking an
    // empty slot is slow.
    static constexpr uint32_t passesBetweenEmptyLooks = 70;

    StateReader reader_;
    std::array<uint32_t, slots> passesUntilLook_ = {};
    StickCounter horizontal_;
    StickCounter vertical_;
};
