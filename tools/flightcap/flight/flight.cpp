/*
 * Finds scenes by name and runs one to its end on a scripted platform. The scene runs inside the
 * call to runFlight, and its frames come back through the callback, which opens the sinks on pass
 * 0 and then hands them each frame. The sinks are finished only after the scene returns, so an
 * exception leaves them unfinished.
 */
#include "tools/flightcap/flight/flight.h"

#include <memory>

#include "scenes/program_list.h"

const std::vector<SceneEntry>& sceneEntries() {
    static const std::vector<SceneEntry> entries = [] {
        std::vector<SceneEntry> list;
        forEachProgram([&]<SceneProfile Scene>(const ProgramInfo& program) {
            list.push_back({program.name, &runScene<Scene>});
            return true;
        });
        return list;
    }();
    return entries;
}

// The pointer stays valid, since the list is static and is not changed after it is built.
const SceneEntry* findScene(const std::string& name) {
    for (const SceneEntry& entry : sceneEntries()) {
        if (name == entry.name) {
            return &entry;
        }
    }
    return nullptr;
}

FlightResult runFlight(const SceneEntry& scene, ScriptedPlatform::InputSource input,
                       const std::vector<FrameSink*>& sinks,
                       const std::function<void(uint32_t pass)>& onPass) {
    // The frame callback reads the texture block from here, so the state must outlive the run.
    auto state = std::make_unique<SceneState>();
    ScriptedPlatform platform(std::move(input));
    platform.onFrame([&](uint32_t pass, const uint8_t* frame) {
        // The palette and the texture block are complete before the first frame is drawn and
        // never change afterwards.
        if (pass == 0) {
            for (FrameSink* sink : sinks) {
                sink->begin(platform.palette(), state->textureBlock);
            }
        }
        for (FrameSink* sink : sinks) {
            sink->frame(pass, frame);
        }
        if (onPass) {
            onPass(pass);
        }
    });
    FlightResult result;
    result.exitStatus = scene.run(platform, *state);
    result.passes = platform.passes();
    result.endMode = platform.mode();
    for (FrameSink* sink : sinks) {
        sink->finish();
    }
    return result;
}
