// An in-memory display and input for tests and tools: a 64000-byte frame buffer, a 256-entry
// palette of 6-bit components, the current mode, an optional log of the calls in order, and
// mouse readings and scan codes taken from a script, one step per pass of the frame loop.
//
// SUPPORTS  every call of the interface, held in memory for tests and for flightcap to read
//           back; no device at all.
// DIFFERS   no window, no clock: passes run as fast as the machine goes and a flight is the
//           same on every run; input comes only from its script, and a pass past the script's
//           end reads the mouse still and Esc, so every run ends; text mode and the exit are
//           recorded, and the exit returns to runScene's caller rather than ending the process.
// READS     nothing: its owner hands it the script.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/platform.h"

enum class DisplayMode : uint8_t { startUp, graphics, text };

// What the input devices report during one pass: the motion and buttons that steering reads and
// the byte that the keyboard sample at the end of the pass finds.
struct InputStep {
    int16_t horizontal = 0;
    int16_t vertical = 0;
    uint16_t buttons = 0;
    uint8_t scanCode = 0;
    friend bool operator==(const InputStep&, const InputStep&) = default;
};

enum class CallKind : uint8_t {
    setGraphicsMode,
    setTextMode,
    setDacEntry,
    presentFrame,
    readMouseMotion,
    readMouseButtons,
    readScanCode,
    exitProgram,
};

struct Call {
    CallKind kind;
    uint8_t index = 0;  // setDacEntry's index, exitProgram's status
    Rgb colour = {};    // setDacEntry's components
};

class ScriptedPlatform final : public Platform {
  public:
    using FrameObserver = std::function<void(uint32_t pass, const uint8_t* frame)>;
    using InputSource = std::function<InputStep(uint32_t pass)>;

    // Steps are consumed one per pass, advancing at each keyboard sample. Past the last step
    // the mouse is still and the keyboard reads Esc, so every run ends.
    explicit ScriptedPlatform(std::vector<InputStep> steps = {}, bool logCalls = true);
    // The step of each pass from a function of the pass number, for runs too long to list.
    explicit ScriptedPlatform(InputSource source, bool logCalls = false);

    // Called on every presented frame, with the pass number from 0.
    void onFrame(FrameObserver observer) { observer_ = std::move(observer); }

    void setGraphicsMode() override;
    void setTextMode() override;
    void setDacEntry(uint8_t index, uint8_t red, uint8_t green, uint8_t blue) override;
    uint8_t* frameBuffer() override { return frame_.data(); }
    void presentFrame() override;
    MouseMotion readMouseMotion() override;
    uint16_t readMouseButtons() override;
    uint8_t readScanCode() override;
    void exitProgram(uint8_t status) override;

    DisplayMode mode() const { return mode_; }
    const Palette& palette() const { return palette_; }
    const std::array<uint8_t, frameBufferSize>& frame() const { return frame_; }
    const std::vector<Call>& calls() const { return calls_; }
    uint32_t passes() const { return pass_; }
    bool exited() const { return exitStatus_ >= 0; }
    int exitStatus() const { return exitStatus_; }

  private:
    InputStep currentStep() const;
    void log(CallKind kind, uint8_t index = 0, Rgb colour = {});

    std::vector<InputStep> steps_;
    InputSource source_;
    bool logCalls_;
    FrameObserver observer_;
    DisplayMode mode_ = DisplayMode::startUp;
    Palette palette_ = {};
    std::array<uint8_t, frameBufferSize> frame_ = {};
    std::vector<Call> calls_;
    uint32_t pass_ = 0;
    int exitStatus_ = -1;
};
