#include "tools/flightcap/live/recording_platform.h"

#include <atomic>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "tools/flightcap/files/hang_up.h"
#include "tools/flightcap/files/output_cleanup.h"
#include "tools/flightcap/messages/shown_text.h"
#include "tools/flightcap/messages/usage_error.h"

namespace {

// The recorder whose script an early exit saves; one flight at a time.
std::atomic<RecordingPlatform*> liveRecorder{nullptr};

void saveLiveRecorder() {
    if (RecordingPlatform* recorder = liveRecorder.exchange(nullptr)) {
        recorder->saveBeforeAnEarlyExit();
    }
}

}  // namespace

void RecordingPlatform::endFlightOnHangUp() {
    noticeHangUps();
}

void RecordingPlatform::saveBeforeAnEarlyExit() {
    if (committed_) {
        return;
    }
    committed_ = true;
    try {
        script_.commit();
        cleanup::keepOutputs();
        std::fprintf(stderr,
                     "flightcap: the flight was cut short (the window or its display went away); "
                     "the %u passes flown so far are saved in %s\n",
                     passes_, shownPath(script_.path()).c_str());
    } catch (const Failure& error) {
        std::fprintf(stderr, "flightcap: %s\n", error.what());
    }
}

RecordingPlatform::RecordingPlatform(Platform& inner, StagedFile& script, const char* program)
    : DisplayForwardingPlatform(inner), script_(script) {
    static const bool handlerAdded = std::atexit(saveLiveRecorder) == 0;
    (void)handlerAdded;
    std::fprintf(script_.stream(),
                 "# h v buttons scancode: one line a pass, recorded by flightcap%s%s\n",
                 program != nullptr ? " on " : "", program != nullptr ? program : "");
}

void RecordingPlatform::setGraphicsMode() {
    inner_.setTitleMark("recording");
    inner_.setGraphicsMode();
}

RecordingPlatform::~RecordingPlatform() {
    RecordingPlatform* self = this;
    liveRecorder.compare_exchange_strong(self, nullptr);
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
    step_.scanCode = hangUpNoticed() ? escPressCode : inner_.readScanCode();
    // Buffered; a failed write leaves the stream's error flag set, which the commit reports.
    std::fprintf(script_.stream(), "%" PRId16 " %" PRId16 " %" PRIu16 " %" PRIu8 "\n",
                 step_.horizontal, step_.vertical, step_.buttons, step_.scanCode);
    ++passes_;
    liveRecorder = this;
    const uint8_t scanCode = step_.scanCode;
    step_ = {};
    return scanCode;
}

void RecordingPlatform::exitProgram(uint8_t status) {
    liveRecorder = nullptr;
    committed_ = true;
    try {
        script_.commit();
        cleanup::keepOutputs();
        endByHangUpIfNoticed();
    } catch (const Failure& error) {
        // No exception leaves a platform call: the engine's frame has no handler for one.
        std::fprintf(stderr, "flightcap: %s\n", error.what());
        status = static_cast<uint8_t>(error.status());
    }
    forwardedStatus_ = status;
    inner_.exitProgram(status);
}

int recordFlight(const SceneEntry& scene, Platform& inner, const std::filesystem::path& script) {
    StagedFile file(script);
    return recordFlight(scene, inner, file);
}

int recordFlight(const SceneEntry& scene, Platform& inner, StagedFile& script) {
    // A real platform that cannot go on ends the process from inside a call, past every
    // destructor: the exit handler of output_cleanup.h removes the staging file then.
    RecordingPlatform recorder(inner, script, scene.name);
    auto state = std::make_unique<SceneState>();
    scene.run(recorder, *state);
    return recorder.forwardedStatus();
}
