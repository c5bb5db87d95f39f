// A platform that flies on another platform and writes down what that platform's input devices
// reported: one input-script line a pass, "h v buttons scancode", the motion and buttons that
// steering read and the byte of the keyboard sample that ended the pass. Replaying the script
// with --input draws the same frames, because those readings are all the input a flight has.
//
// Every call is forwarded unchanged. The script is made complete just before exitProgram is
// forwarded, since on a real platform that call ends the process and never returns.
#pragma once

#include <cstdint>
#include <filesystem>

#include "platform/platform.h"
#include "platform/scripted/scripted_platform.h"
#include "tools/flightcap/files/staged_file.h"
#include "tools/flightcap/flight/flight.h"
#include "tools/flightcap/live/display_forwarding_platform.h"

class RecordingPlatform final : public DisplayForwardingPlatform {
  public:
    // `script` must outlive the flight; it is committed at exitProgram.
    // The script's first line names `program`, where given, for --link.
    RecordingPlatform(Platform& inner, StagedFile& script, const char* program = nullptr);
    ~RecordingPlatform();
    RecordingPlatform(const RecordingPlatform&) = delete;
    RecordingPlatform& operator=(const RecordingPlatform&) = delete;

    // The window's title says it records.
    void setGraphicsMode() override;
    MouseMotion readMouseMotion() override;
    uint16_t readMouseButtons() override;
    uint8_t readScanCode() override;
    // Commits the script, then forwards the status; where the script cannot be completed it
    // prints one line on standard error and forwards status 2 instead.
    void exitProgram(uint8_t status) override;

    // The status forwarded to the inner platform; -1 before exitProgram.
    int forwardedStatus() const { return forwardedStatus_; }

    // Where the process ends before the flight does (the display went away and the window's
    // library ended the process, or the window could not be drawn in), the passes recorded so
    // far are committed on the way out: the recorder's exit handler, run before the cleanup's.
    // The process keeps the failing status it was ending with.
    void saveBeforeAnEarlyExit();
    // SIGHUP (the terminal went away) ends the flight at the next pass, as a close request
    // does; the script is committed, then the process ends by SIGHUP.
    static void endFlightOnHangUp();

  private:
    StagedFile& script_;
    InputStep step_;  // the readings of the pass in progress
    int forwardedStatus_ = -1;
    uint32_t passes_ = 0;
    bool committed_ = false;
};

// Flies `scene` on `inner` and records its readings to `script`: an unwritable path is reported
// (UsageError) before the flight starts. Returns the status that exitProgram forwarded, where
// `inner` returns from it at all (a real platform ends the process there).
int recordFlight(const SceneEntry& scene, Platform& inner, const std::filesystem::path& script);
// The same, into a script already opened.
int recordFlight(const SceneEntry& scene, Platform& inner, StagedFile& script);
