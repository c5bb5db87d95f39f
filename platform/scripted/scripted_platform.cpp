/*
 * Answers the platform calls from memory: output calls change the mode, palette and frame, and
 * input calls look up the step of the current pass. Only readScanCode moves pass_ on, so a caller
 * must read the mouse before the keyboard and sample the keyboard once per pass, or the readings
 * come from different steps.
 */
#include "platform/scripted/scripted_platform.h"

#include <utility>

namespace {

const InputStep endOfScript = {0, 0, 0, escPressCode};  // mouse still, Esc held

}  // namespace

ScriptedPlatform::ScriptedPlatform(std::vector<InputStep> steps, bool logCalls)
    : steps_(std::move(steps)), logCalls_(logCalls) {}

ScriptedPlatform::ScriptedPlatform(InputSource source, bool logCalls)
    : source_(std::move(source)), logCalls_(logCalls) {}

InputStep ScriptedPlatform::currentStep() const {
    // A source wins over the list and never reaches endOfScript, so the function itself must
    // supply the Esc.
    if (source_) {
        return source_(pass_);
    }
    // With two steps, passes 0 and 1 read them and pass 2 onward reads endOfScript.
    return pass_ < steps_.size() ? steps_[pass_] : endOfScript;
}

void ScriptedPlatform::log(CallKind kind, uint8_t index, Rgb colour) {
    if (logCalls_) {
        calls_.push_back({kind, index, colour});
    }
}

void ScriptedPlatform::setGraphicsMode() {
    log(CallKind::setGraphicsMode);
    mode_ = DisplayMode::graphics;
    frame_.fill(0);
}

void ScriptedPlatform::setTextMode() {
    log(CallKind::setTextMode);
    mode_ = DisplayMode::text;
}

void ScriptedPlatform::setDacEntry(uint8_t index, uint8_t red, uint8_t green, uint8_t blue) {
    // The DAC keeps 6 bits of each component.
    const Rgb entry = {static_cast<uint8_t>(red & 63), static_cast<uint8_t>(green & 63),
                       static_cast<uint8_t>(blue & 63)};
    log(CallKind::setDacEntry, index, entry);
    palette_[index] = entry;
}

void ScriptedPlatform::presentFrame() {
    log(CallKind::presentFrame);
    if (observer_) {
        // The observer gets the live buffer, so it must copy a frame it wants to keep.
        observer_(pass_, frame_.data());
    }
}

MouseMotion ScriptedPlatform::readMouseMotion() {
    log(CallKind::readMouseMotion);
    const InputStep step = currentStep();
    return {step.horizontal, step.vertical};
}

uint16_t ScriptedPlatform::readMouseButtons() {
    log(CallKind::readMouseButtons);
    return currentStep().buttons;
}

uint8_t ScriptedPlatform::readScanCode() {
    log(CallKind::readScanCode);
    const uint8_t code = currentStep().scanCode;
    ++pass_;
    return code;
}

void ScriptedPlatform::exitProgram(uint8_t status) {
    log(CallKind::exitProgram, status);
    // A status is 0 to 255, so -1 can mean "not exited".
    exitStatus_ = status;
}
