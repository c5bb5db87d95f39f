#include "engine/camera_steering.h"

#include <cstdint>

void steerCamera(Camera& camera, HeadingPair heading, Platform& platform) {
    // Move. The products fit 32 bits; the quotients truncate toward zero, so a reversed speed
    // retraces the same path exactly. Only their low 16 bits move the camera.
    const int32_t speed = camera.speed;
    const auto moveY = static_cast<uint16_t>(speed * heading.headingSin / 8);
    const auto moveX = static_cast<uint16_t>(speed * heading.headingCos / 8);
    camera.posY = static_cast<uint16_t>(camera.posY + moveY);
    camera.posX = static_cast<uint16_t>(camera.posX - moveX);

    // Turn and tilt. The horizontal count, as an unsigned word, is halved by a logical shift:
    // the 8-bit angle then changes by h / 2 rounded toward minus infinity. No clamp anywhere.
    const MouseMotion motion = platform.readMouseMotion();
    const auto turn = static_cast<uint16_t>(static_cast<uint16_t>(motion.horizontal) >> 1);
    camera.heading = static_cast<uint16_t>(camera.heading + turn);
    camera.horizon = static_cast<int16_t>(camera.horizon + motion.vertical);

    // Speed: right button +1, left -1, middle +2; higher bits enter through m shr 1 as well.
    const uint16_t buttons = platform.readMouseButtons();
    camera.speed = static_cast<int16_t>(camera.speed + (buttons >> 1) - (buttons & 1));
}
