// The whole life of a program: build the sine table, switch to the 320 x 200 mode, program the
// palette and fill the textures, set the starting camera, fly until the keyboard reports Esc,
// restore text mode where the scene asks for it, and exit with status 0.
#pragma once

#include <cstdint>

#include "engine/camera_steering.h"
#include "engine/plane_renderer.h"
#include "engine/scene_profile.h"
#include "engine/texture_fill.h"
#include "platform/platform.h"

// Everything a program owns for its whole run. It exists before the frame loop starts; nothing
// is allocated or freed while the program runs.
struct SceneState {
    Camera camera;
    SineTable sineTable;
    NoiseSource noise;
    TextureBlock textureBlock;
};

// On a real platform exitProgram ends the process and this never returns. A platform that
// returns from exitProgram (tests, tools) gets the exit status back from here.
template <SceneProfile P>
int runScene(Platform& platform, SceneState& state) {
    // Start-up. The sine table and texture block are overwritten whole below.
    state.camera = Camera{};
    state.noise = NoiseSource{};
    buildSineTable<P::sineArgument>(state.sineTable);  // still in the start-up display mode
    platform.setGraphicsMode();
    fillTextureBlock<P>(state.textureBlock, state.sineTable, state.noise, platform);
    Camera& camera = state.camera;
    camera.heading = P::startHeading;
    camera.horizon = P::startHorizon;
    camera.speed = P::startSpeed;

    // The frame loop: at least one pass; the keyboard is consulted only at its end.
    uint8_t scanCode = 0;
    do {
        const HeadingPair heading =
            renderFrame<P>(camera, state.sineTable, state.textureBlock, platform.frameBuffer());
        platform.presentFrame();
        camera.frame = static_cast<uint16_t>(camera.frame + 1);
        steerCamera(camera, heading, platform);
        if constexpr (HasAfterSteering<P>) {
            P::afterSteering(camera, state.textureBlock);
        }
        scanCode = platform.readScanCode();
    } while (scanCode != escPressCode);

    if constexpr (P::restoreTextMode) {
        platform.setTextMode();
    }
    constexpr uint8_t exitStatus = 0;
    platform.exitProgram(exitStatus);
    return exitStatus;
}

// The program's own state lives in static storage for the life of the process: 64 KiB of
// texture is no stack variable on every platform.
template <SceneProfile P>
int runScene(Platform& platform) {
    static SceneState state;
    return runScene<P>(platform, state);
}
