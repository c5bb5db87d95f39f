// Flying without a mouse: the arrow keys steer and A, S and D hold the left, middle and right
// mouse buttons (the keys by their place on the keyboard, as scan codes are). The desktop
// platforms read their keys through this rule once a pass, where the pass reads the mouse, and
// add what it gives to the other devices' motion and buttons; the keys still reach the program
// as scan codes as well. The page keeps the same rule (platform/web/host/key_steering.js).
//
// The rule, per axis (Left/Right across, Up/Down along; Right and Down count positive, as the
// mouse moved right or toward the user):
// - An arrow held for the n-th pass in a row moves by min(15 + n, 48) sixteenths of a step a
//   pass: exactly one step on the first pass, so a tap is one step, then a sixteenth more each
//   pass up to three steps a pass from the 33rd pass (about half a second at 70 passes) on. The
//   sixteenths left over are carried to the next pass.
// - A step is two counts across (the heading turns one unit for two counts, and an odd count
//   would turn left by one unit more than right) and one count along (one row of the horizon).
// - Both arrows of an axis held cancel: the axis rests. A rest, or a turn to the other arrow,
//   starts the next hold afresh at its first pass with nothing carried.
// - A key pressed since the previous pass counts as held in this pass, even when it was let go
//   before it: a tap shorter than a pass still steers one step. The key's repeats change nothing.
#pragma once

#include <cstdint>

enum class SteeringKey : uint8_t {
    left,
    right,
    up,
    down,
    leftButton,    // A
    middleButton,  // S
    rightButton,   // D
};

// The steering keys held in one pass, one bit each (bit k for SteeringKey k).
using HeldKeys = uint8_t;

inline constexpr HeldKeys keyBit(SteeringKey key) {
    return static_cast<HeldKeys>(1u << static_cast<unsigned>(key));
}

// What the keys held in a pass are: the keys down now and the keys pressed since the last pass.
class SteeringKeys {
  public:
    void press(SteeringKey key) {
        down_ |= keyBit(key);
        pressedSincePass_ |= keyBit(key);
    }
    void release(SteeringKey key) { down_ &= static_cast<HeldKeys>(~keyBit(key)); }
    // The window lost the keyboard: no key is down any more.
    void releaseAll() { down_ = 0; }

    HeldKeys takeHeld() {
        const HeldKeys held = down_ | pressedSincePass_;
        pressedSincePass_ = 0;
        return held;
    }

  private:
    HeldKeys down_ = 0;
    HeldKeys pressedSincePass_ = 0;
};

// One pass's motion counts and button mask (DOS mask: bit 0 left, bit 1 right, bit 2 middle).
struct PassInput {
    int32_t horizontal = 0;
    int32_t vertical = 0;
    uint16_t buttons = 0;
};

// The keys' input added to the other devices': the counts in the mouse driver's 16-bit words,
// which wrap; a button held anywhere is held.
PassInput withKeys(const PassInput& others, const PassInput& keys);

class KeySteering {
  public:
    PassInput pass(HeldKeys held);

  private:
    // One axis: the arrow held (-1, 0, +1), for how many passes in a row, and the sixteenths
    // of a step carried.
    struct Axis {
        int32_t direction = 0;
        int32_t passesHeld = 0;
        int32_t carried = 0;

        int32_t steps(bool negative, bool positive);
    };

    Axis horizontal_;
    Axis vertical_;
};
