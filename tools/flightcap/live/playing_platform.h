// Replays an input script in a real window: the display calls go to the window's platform, the
// readings come from the script, pass by pass. The window's own devices are still read every
// pass, so its events are handled and its presenting keeps its pace, but they do not steer;
// only Esc held there (or the window closed, which reads as Esc) ends the replay early, the
// way a live flight ends, with exit status 0.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/scripted/scripted_platform.h"
#include "tools/flightcap/flight/flight.h"
#include "tools/flightcap/live/display_forwarding_platform.h"

class PlayingPlatform final : public DisplayForwardingPlatform {
  public:
    // `flight` as flightOfScript makes it: its last pass reads Esc. It must outlive the run.
    // Where the process ends before the replay does (the window or its display went away, and
    // the window's library ended the process with status 1), one line says so on the way out.
    PlayingPlatform(Platform& window, const std::vector<InputStep>& flight);
    ~PlayingPlatform();
    PlayingPlatform(const PlayingPlatform&) = delete;
    PlayingPlatform& operator=(const PlayingPlatform&) = delete;

    // The window's title says which pass of how many it replays.
    void setGraphicsMode() override;
    MouseMotion readMouseMotion() override;
    uint16_t readMouseButtons() override;
    uint8_t readScanCode() override;
    void exitProgram(uint8_t status) override;

    // Passes whose keyboard sample has been taken.
    uint32_t passes() const { return pass_; }

  private:
    InputStep step() const;
    void markPass();

    const std::vector<InputStep>& flight_;
    uint32_t pass_ = 0;
};

// Reads the script (a bad one is a UsageError before any window opens), calls `scriptRead`
// (where the caller checks what the window needs), then flies it on `window`. Returns the exit
// status where `window` returns from exitProgram at all.
int playFlight(
    const SceneEntry& scene, Platform& window, const std::string& scriptPath,
    const std::function<void()>& scriptRead = [] {});
