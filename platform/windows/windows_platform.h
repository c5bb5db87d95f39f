// The Windows platform: one Win32 window showing the 320 x 200 screen at 4:3 in whole window
// pixels (platform/desktop's scaler into a 32-bit DIB section), the rest black; raw mouse input
// while the cursor is captured (hidden and held inside the window); the keyboard reduced to the
// byte its controller's data port would hold (scan codes from the key messages); the arrow keys
// and A, S and D steering as well (key_steering.h); XInput controllers adding to the mouse and
// the Esc key.
//
// The window's messages are handled whenever the engine reads the mouse or the keyboard, and
// while presentFrame waits for the pass clock (FLIGHT_PASS_RATE, 70 by default) on a
// high-resolution waitable timer. Closing the window (its close button, Alt+F4) reads as Esc
// held, so the flight ends as it always does, with status 0.
#pragma once

#include <windows.h>

#include <array>
#include <cstdint>
#include <optional>

#include "platform/desktop/command_line.h"
#include "platform/desktop/key_steering.h"
#include "platform/desktop/pass_clock.h"
#include "platform/desktop/pass_rate.h"
#include "platform/platform.h"
#include "platform/windows/controller_input.h"

class WindowsPlatform final : public Platform {
  public:
    // The program's name titles its window and starts its error messages; the options say how
    // the window starts (the programs' command line).
    explicit WindowsPlatform(const char* programName, const DesktopOptions& options = {})
        : programName_(programName),
          options_(options),
          controllers_(ControllerInput::systemReader()) {}

    void setGraphicsMode() override;
    void setTextMode() override;
    void setDacEntry(uint8_t index, uint8_t red, uint8_t green, uint8_t blue) override;
    uint8_t* frameBuffer() override { return frame_.data(); }
    void presentFrame() override;
    MouseMotion readMouseMotion() override;
    uint16_t readMouseButtons() override;
    uint8_t readScanCode() override;
    [[noreturn]] void exitProgram(uint8_t status) override;
    void setTitleMark(const char* mark) override;

  private:
    static LRESULT CALLBACK windowProcedure(HWND window, UINT message, WPARAM wParam,
                                            LPARAM lParam);
    LRESULT handle(UINT message, WPARAM wParam, LPARAM lParam);
    PassRate requestedPassRate();
    uint32_t displayRefreshRate() const;
    void pumpMessages();
    void waitUntil(Nanoseconds due);
    void resizeSurface();
    void drawFrame();
    void showSurface(HDC target);
    void readRawInput(LPARAM lParam);
    void key(WPARAM virtualKey, LPARAM lParam, bool released);
    void button(uint16_t mask, bool down);
    void capturePointer();
    void releasePointer();
    void toggleFullscreen();
    [[noreturn]] void fail(const char* what, DWORD error);

    const char* programName_;
    std::array<char, 64> title_ = {};  // the program's name and a mark; empty: the name alone
    DesktopOptions options_;
    HWND window_ = nullptr;
    HANDLE timer_ = nullptr;
    HDC surfaceDc_ = nullptr;
    HBITMAP surface_ = nullptr;
    HGDIOBJ surfaceDefault_ = nullptr;
    uint8_t* surfacePixels_ = nullptr;
    int surfaceWidth_ = 0;
    int surfaceHeight_ = 0;
    std::array<Rgb, 256> dac_ = {};
    std::array<uint32_t, 256> windowPalette_ = {};  // each DAC entry as a DIB pixel, 0x00RRGGBB
    std::array<uint8_t, frameBufferSize> frame_ = {};
    std::optional<PassClock> passClock_;  // set with the graphics mode
    ControllerInput controllers_;
    SteeringKeys steeringKeys_;
    KeySteering keySteering_;
    // This pass's controllers and steering keys with the mouse's motion, taken with the motion.
    PassInput passInput_;
    bool controllerBackHeld_ = false;
    uint8_t keyboardByte_ = 0;
    int32_t motionX_ = 0;  // raw counts since the last reading, while captured
    int32_t motionY_ = 0;
    uint16_t buttonsHeld_ = 0;  // DOS mask
    // Buttons held when a click gave the pointer back; they count only once released.
    uint16_t buttonsHeldAtCapture_ = 0;
    bool pointerCaptured_ = false;
    bool closeRequested_ = false;
    bool fullscreen_ = false;
    RECT windowedRect_ = {};
    LONG_PTR windowedStyle_ = 0;
};
