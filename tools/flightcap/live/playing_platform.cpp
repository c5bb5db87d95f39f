/*
 * Steers a scene with a script's steps while its drawing goes to a real window. The motion and
 * button readings look at the current step without moving on; the scan code reading ends the pass
 * and advances to the next step. Two atomics hold the replay in progress and its length, and an
 * exit handler reports from them when the process ends before exitProgram or the destructor has
 * cleared the pointer.
 */
#include "tools/flightcap/live/playing_platform.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "engine/run_scene.h"
#include "tools/flightcap/input/input_script.h"

namespace {

// The replay that an early exit reports; one at a time.
std::atomic<const PlayingPlatform*> liveReplay{nullptr};
std::atomic<size_t> liveReplayPasses{0};

void reportCutShort() {
    if (const PlayingPlatform* replay = liveReplay.exchange(nullptr)) {
        std::fprintf(stderr,
                     "flightcap: the replay was cut short at pass %u of %zu (the window or its "
                     "display went away)\n",
                     replay->passes(), liveReplayPasses.load());
    }
}

}  // namespace

PlayingPlatform::PlayingPlatform(Platform& window, const std::vector<InputStep>& flight)
    : DisplayForwardingPlatform(window), flight_(flight) {
    // The static registers the handler once, however many players are built.
    static const bool handlerAdded = std::atexit(reportCutShort) == 0;
    (void)handlerAdded;
    // The length goes in before the pointer, so a handler that finds a replay also finds its
    // length.
    liveReplayPasses = flight_.size();
    liveReplay = this;
}

PlayingPlatform::~PlayingPlatform() {
    const PlayingPlatform* self = this;
    // Clears the pointer only while it still names this player; one built later stays registered.
    liveReplay.compare_exchange_strong(self, nullptr);
}

void PlayingPlatform::exitProgram(uint8_t status) {
    // Cleared before forwarding: the window may end the process inside the call, and the handler
    // would then report a finished replay as cut short.
    liveReplay = nullptr;
    inner_.exitProgram(status);
}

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
    const uint8_t scanCode = held == escPressCode ? escPressCode : step().scanCode;
    ++pass_;
    // After the last of 3 steps pass_ is 3, so the title stays at "pass 3 of 3" rather than
    // showing a fourth.
    if (scanCode != escPressCode && pass_ < flight_.size()) {
        markPass();
    }
    return scanCode;
}

int playFlight(const SceneEntry& scene, Platform& window, const std::string& scriptPath,
               const std::function<void()>& scriptRead) {
    // Declared before the player, which keeps a reference to it.
    const std::vector<InputStep> flight = flightOfScript(readInputScript(scriptPath));
    scriptRead();
    PlayingPlatform player(window, flight);
    auto state = std::make_unique<SceneState>();
    return scene.run(player, *state);
}
