// The cameras every renderer benchmark draws, per scene: the starting view and the frames that
// stress one part of the row setup each.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/camera.h"
#include "engine/scene_profile.h"

struct BenchCamera {
    const char* name;
    Camera camera;
};

template <SceneProfile P>
std::vector<BenchCamera> benchCameras() {
    Camera start;
    start.heading = P::startHeading;
    start.horizon = P::startHorizon;
    start.speed = P::startSpeed;

    // Away from the start the camera has flown somewhere and some frames have passed.
    Camera moved = start;
    moved.posX = 0x3A7C;
    moved.posY = 0xC145;
    moved.frame = 1234;

    Camera floor = moved;
    floor.horizon = 1;  // depths 1..200: the nearest rows step widest
    Camera ceiling = moved;
    ceiling.horizon = -250;  // depths -251..-52
    Camera headingZero = moved;
    headingZero.heading = 0;  // stepV is 0 on every row
    Camera wrapped = moved;
    wrapped.horizon = 32600;  // rows 168..199 wrap past 32767 and show the ceiling below the floor
    return {{"start", start},
            {"floor", floor},
            {"ceiling", ceiling},
            {"heading0", headingZero},
            {"wrapped", wrapped}};
}
