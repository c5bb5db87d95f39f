/*
 * Runs a scene on a real platform while its mouse and keyboard input comes from a script. The
 * reads of one pass share a step, and readScanCode moves on to the next, so it has to be the
 * pass's last read.
 */
#include "tools/flightcap/playing_platform.h"

#include <memory>
#include <string>

#include "engine/run_scene.h"
#include "tools/flightcap/input_script.h"

InputStep PlayingPlatform::step() const {
    // Past the flight's end (never, for a flight whose last pass reads Esc) the program ends.
    return pass_ < flight_.size() ? flight_[pass_] : InputStep{0, 0, 0, escPressCode};
}

void PlayingPlatform::markPass() {
    const std::string mark =
        "replaying pass " + std::to_string(pass_ + 1) + " of " + std::to_string(flight_.size());
    inner_.setTitleMark(mark.c_str());
}

void PlayingPlatform::setGraphicsMode() {
    markPass();
    inner_.setGraphicsMode();
}

MouseMotion PlayingPlatform::readMouseMotion() {
    (void)inner_.readMouseMotion();  // the window's motion is dropped, as the reading resets it
    return {step().horizontal, step().vertical};
}

uint16_t PlayingPlatform::readMouseButtons() {
    (void)inner_.readMouseButtons();
    return step().buttons;
}

uint8_t PlayingPlatform::readScanCode() {
    const uint8_t held = inner_.readScanCode();
    // Esc on the real keyboard overrides the script, so the user can stop the replay; other real
    // keys are dropped.
    const uint8_t scanCode = held == escPressCode ? escPressCode : step().scanCode;
    ++pass_;
    // No pass follows the last one: in a flight of 3, pass_ reaches 3 and the title stays at "pass
    // 3 of 3".
    if (scanCode != escPressCode && pass_ < flight_.size()) {
        markPass();
    }
    return scanCode;
}

int playFlight(const SceneEntry& scene, Platform& window, const std::string& scriptPath,
               const std::function<void()>& scriptRead) {
    const std::vector<InputStep> flight = flightOfScript(readInputScript(scriptPath));
    // Called once the script has been read and converted, before the scene starts.
    scriptRead();
    PlayingPlatform player(window, flight);
    auto state = std::make_unique<SceneState>();
    return scene.run(player, *state);
}
