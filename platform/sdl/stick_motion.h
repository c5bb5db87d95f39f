// A game controller's stick as motion counts, once per pass: nothing inside a dead zone of a
// fifth of its travel, then counts growing with the square of the deflection beyond it, up to 8
// a pass at full deflection. Exactly: with the deflection d in thousandths of the travel
// (rounded), a pass counts (d - 200)^2 / 80000, in whole counts, the fraction carried to the
// next pass. The page keeps the same rule (platform/web/host/gamepad_input.js).
#pragma once

#include <cstdint>
#include <cstdlib>

inline constexpr int32_t stickDeadZone = 200;         // thousandths of the travel
inline constexpr int32_t stickPartsPerCount = 80000;  // (1000 - 200)^2 / 8

// One axis's motion this pass, in 80000ths of a count; axis as SDL reports it, -32768..32767.
inline int32_t stickParts(int16_t axis) {
    const int32_t magnitude = std::abs(int32_t{axis});
    int32_t deflection = (magnitude * 1000 + 32767 / 2) / 32767;  // rounded
    deflection = deflection > 1000 ? 1000 : deflection;
    if (deflection <= stickDeadZone) {
        return 0;
    }
    const int32_t parts = (deflection - stickDeadZone) * (deflection - stickDeadZone);
    return axis < 0 ? -parts : parts;
}

// Whole counts out of the parts of a pass and the fraction kept from the passes before; both
// toward zero, as the page's Math.trunc.
class StickCounter {
  public:
    int32_t take(int32_t parts) {
        const int32_t total = remainder_ + parts;
        const int32_t counts = total / stickPartsPerCount;
        remainder_ = total - counts * stickPartsPerCount;
        return counts;
    }

  private:
    int32_t remainder_ = 0;
};
