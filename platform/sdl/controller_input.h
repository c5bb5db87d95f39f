// Game controllers (SDL's game controller API) as more of the mouse: each pass the left stick
// adds motion counts (stick_motion.h), the left shoulder button or trigger holds the left mouse
// button, the right ones the right button, A the middle one, and Back is the Esc key. Every
// controller counts, one plugged in during the flight from the moment SDL announces it.
#pragma once

#include <SDL.h>

#include <array>
#include <cstdint>

#include "platform/desktop/stick_motion.h"

class ControllerInput {
  public:
    // The controller events of SDL's queue; true where the event was Back pressed (true in
    // `escape`) or released.
    bool handle(const SDL_Event& event, bool& escape);

    // This pass's stick motion, whole counts, and the mouse buttons held (DOS mask).
    struct Reading {
        int32_t horizontal = 0;
        int32_t vertical = 0;
        uint16_t buttons = 0;
    };
    Reading read();

    void closeAll();

  private:
    static constexpr size_t maxControllers = 8;
    std::array<SDL_GameController*, maxControllers> open_ = {};
    StickCounter horizontal_;
    StickCounter vertical_;
};
