#include "tools/flightcap/recording_platform.h"

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "tools/flightcap/usage_error.h"

RecordingPlatform::RecordingPlatform(Platform& inner, StagedFile& script)
    : inner_(inner), script_(script) {
    std::fputs("# h v buttons scancode: one line a pass, recorded by flightcap\n",
               script_.stream());
}

MouseMotion RecordingPlatform::readMouseMotion() {
    const MouseMotion motion = inner_.readMouseMotion();
    step_.horizontal = motion.horizontal;
    step_.vertical = motion.vertical;
    return motion;
}

uint16_t RecordingPlatform::readMouseButtons() {
    step_.buttons = inner_.readMouseButtons();
    return step_.buttons;
}

uint8_t RecordingPlatform::readScanCode() {
    // The keyboard sample ends the pass, so it writes the pass's line.
    step_.scanCode = inner_.readScanCode();
    // Buffered; a failed write leaves the stream's error flag set, which the commit reports.
    std::fprintf(script_.stream(), "%" PRId16 " %" PRId16 " %" PRIu16 " %" PRIu8 "\n",
                 step_.horizontal, step_.vertical, step_.buttons, step_.scanCode);
    const uint8_t scanCode = step_.scanCode;
    step_ = {};
    ++passes_;
    return scanCode;
}

void RecordingPlatform::exitProgram(uint8_t status) {
    try {
        script_.commit();
    } catch (const UsageError& error) {
        // No exception leaves a platform call: the engine's frame has no handler for one.
        std::fprintf(stderr, "flightcap: %s\n", error.what());
        status = static_cast<uint8_t>(usageErrorStatus);
    }
    forwardedStatus_ = status;
    inner_.exitProgram(status);
}

namespace {

// The script of the flight in progress. A real platform that cannot go on (no display, say)
// ends the process from inside a call, past every destructor; the exit handler still removes
// the unfinished script, so no partial file is left beside the name.
StagedFile* scriptInProgress = nullptr;

void discardScriptInProgress() {
    if (scriptInProgress != nullptr) {
        scriptInProgress->discard();
    }
}

}  // namespace

int recordFlight(const SceneEntry& scene, Platform& inner, const std::filesystem::path& script) {
    if (std::filesystem::is_directory(script)) {
        throw UsageError(script.string() + ": is a folder, not an input script");
    }
    StagedFile file(script);
    static const bool handlerRegistered = std::atexit(discardScriptInProgress) == 0;
    (void)handlerRegistered;
    scriptInProgress = &file;
    RecordingPlatform recorder(inner, file);
    auto state = std::make_unique<SceneState>();
    scene.run(recorder, *state);
    scriptInProgress = nullptr;
    return recorder.forwardedStatus();
}
