/*
 * Turns the keys held in a pass into motion counts and a button mask, and adds such input to that
 * of other devices. Each axis keeps its own hold length and carry between calls, so the steering
 * must be asked exactly once a pass.
 */
#include "platform/desktop/key_steering.h"

namespace {

constexpr int32_t sixteenthsPerStep = 16;
constexpr int32_t firstPassSixteenths = 16;  // a tap is one whole step
constexpr int32_t topSixteenths = 48;        // three steps a pass
constexpr int32_t passesToTopRate = topSixteenths - firstPassSixteenths + 1;
constexpr int32_t countsPerStepAcross = 2;

int32_t wrapToWord(int32_t counts) {
    // Keeps the low 16 bits as a signed word: 32767 + 1 becomes -32768.
    return static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint32_t>(counts)));
}

bool isHeld(HeldKeys held, SteeringKey key) {
    return (held & keyBit(key)) != 0;
}

}  // namespace

PassInput withKeys(const PassInput& others, const PassInput& keys) {
    return {wrapToWord(others.horizontal + keys.horizontal),
            wrapToWord(others.vertical + keys.vertical),
            static_cast<uint16_t>(others.buttons | keys.buttons)};
}

int32_t KeySteering::Axis::steps(bool negative, bool positive) {
    const int32_t held = (positive ? 1 : 0) - (negative ? 1 : 0);
    if (held == 0) {
        *this = {};
        return 0;
    }
    if (held != direction) {
        *this = {held, 1, 0};
    } else if (passesHeld < passesToTopRate) {
        // The count stops at 33, where the rate is 16 + 33 - 1 = 48, so a long hold neither speeds
        // up further nor overflows.
        ++passesHeld;
    }
    // Passes 1 to 7 add 16 to 22 sixteenths: the first six move one step each while the carry
    // grows to 15, and the seventh has 15 + 22 = 37, two steps with 5 carried.
    const int32_t sixteenths = carried + firstPassSixteenths + passesHeld - 1;
    carried = sixteenths % sixteenthsPerStep;
    return direction * (sixteenths / sixteenthsPerStep);
}

PassInput KeySteering::pass(HeldKeys held) {
    PassInput input;
    input.horizontal = countsPerStepAcross * horizontal_.steps(isHeld(held, SteeringKey::left),
                                                               isHeld(held, SteeringKey::right));
    input.vertical =
        vertical_.steps(isHeld(held, SteeringKey::up), isHeld(held, SteeringKey::down));
    if (isHeld(held, SteeringKey::leftButton)) {
        input.buttons |= 1;
    }
    if (isHeld(held, SteeringKey::rightButton)) {
        input.buttons |= 2;
    }
    if (isHeld(held, SteeringKey::middleButton)) {
        input.buttons |= 4;
    }
    return input;
}
