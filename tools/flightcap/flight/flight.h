// Runs one program's scene headless on the scripted platform, exactly as the program runs, and
// hands what it showed to the sinks.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/run_scene.h"
#include "platform/scripted/scripted_platform.h"
#include "tools/flightcap/flight/frame_sink.h"

using SceneRunner = int (*)(Platform& platform, SceneState& state);

struct SceneEntry {
    const char* name;
    SceneRunner run;
};

// Every program's scene, in the order of the programs' definitions.
const std::vector<SceneEntry>& sceneEntries();
// nullptr for an unknown name.
const SceneEntry* findScene(const std::string& name);

struct FlightResult {
    uint32_t passes = 0;
    int exitStatus = 0;
    DisplayMode endMode = DisplayMode::startUp;
};

// The run ends where the input reads Esc. `onPass` (optional) is called after each frame, for a
// progress line.
FlightResult runFlight(const SceneEntry& scene, ScriptedPlatform::InputSource input,
                       const std::vector<FrameSink*>& sinks,
                       const std::function<void(uint32_t pass)>& onPass = {});
