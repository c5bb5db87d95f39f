// The desktop platform: one SDL window showing the 320 x 200 screen at 4:3, scaled into the
// window's own pixels; the mouse captured in relative mode, and the keyboard reduced to the byte
// its controller's data port would hold. Game controllers add to the mouse and the Esc key, and
// so do the arrow keys and A, S and D (key_steering.h), which still reach the port as well.
//
// SDL's event queue is drained whenever the engine reads the mouse or the keyboard, so the
// engine's loop stays as it is. presentFrame keeps the flight at a steady number of passes a
// second (the pass clock; FLIGHT_PASS_RATE, 70 by default): it waits until the pass is due,
// and leaves a frame unshown when a later pass is due already.
//
// SUPPORTS  a resizable window (960 x 720, the picture at 4:3 with black bars) and desktop
//           fullscreen (Alt+Enter); the mouse, captured while the window has the focus; every
//           key of a PC keyboard as its set-1 bytes; game controllers; the arrow keys and A, S,
//           D; F12 saving the frame as a PNG; the close button, SIGINT and SIGTERM as Esc.
// DIFFERS   paced at a steady pass rate, where DOS runs as fast as the machine and the page
//           paces by its refreshes; text mode closes the window; no display, no window or a
//           bad FLIGHT_PASS_RATE is one line on standard error and exit status 1, a refused
//           command line status 2 (DOS checks nothing; the page says what is wrong over the
//           picture). The only platform that writes a file (the screenshots).
// READS     the command line (command_line.h: --fullscreen, --window, --scale, --pass-rate,
//           --help, --version); FLIGHT_PASS_RATE; XDG_PICTURES_DIR, else
//           ~/.config/user-dirs.dirs, else HOME, for screenshots; WAYLAND_DISPLAY and
//           WAYLAND_SOCKET to offer Wayland; SDL's own variables (SDL_VIDEODRIVER, ...).
#pragma once

#include <SDL.h>

#include <array>
#include <cstdint>
#include <optional>

#include "platform/desktop/command_line.h"
#include "platform/desktop/key_steering.h"
#include "platform/desktop/pass_rate.h"
#include "platform/platform.h"
#include "platform/sdl/controller_input.h"
#include "platform/sdl/keyboard_port.h"
#include "platform/sdl/pass_clock.h"

// The value of SDL_HINT_VIDEODRIVER that the window is opened with. Without a display SDL would
// fall back to an offscreen driver and run unseen; naming the real desktop drivers makes it fail
// instead. A user's own SDL_VIDEODRIVER still takes precedence.
const char* desktopVideoDrivers();

class SdlPlatform final : public Platform {
  public:
    // The program's name titles its window and starts its error messages. The options say how
    // the window starts; a pass rate among them takes the place of FLIGHT_PASS_RATE's.
    explicit SdlPlatform(const char* programName, const DesktopOptions& options = {})
        : programName_(programName), options_(options) {}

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
    PassRate requestedPassRate();
    uint32_t passesPerSecond(const PassRate& rate);
    void showFrame();
    void mapPalette(const SDL_PixelFormat* format);
    void pumpEvents();
    void handle(const SDL_Event& event);
    void capturePointer();
    void releasePointer();
    void setIcon();
    void toggleFullscreen();
    void saveScreenshot();
    [[noreturn]] void fail(const char* what);

    const char* programName_;
    std::array<char, 128> title_ = {};  // with its mark; empty: the program's name alone
    DesktopOptions options_;
    SDL_Window* window_ = nullptr;
    std::array<Rgb, 256> dac_ = {};
    std::array<uint32_t, 256> windowPalette_ = {};  // each DAC entry as a pixel of the window
    uint32_t windowBlack_ = 0;
    uint32_t paletteFormat_ = SDL_PIXELFORMAT_UNKNOWN;  // the format windowPalette_ is in
    std::array<uint8_t, frameBufferSize> frame_ = {};
    std::optional<PassClock> passClock_;  // set with the graphics mode
    KeyboardPort keyboard_;
    ControllerInput controllers_;
    SteeringKeys steeringKeys_;
    KeySteering keySteering_;
    // This pass's motion of every device, and the buttons of the controllers and the keys,
    // taken with its motion.
    PassInput passInput_;
    uint32_t passesPresented_ = 0;  // the frame in frame_ is that of pass passesPresented_ - 1
    bool closeRequested_ = false;
    bool pointerCaptured_ = false;
    // Buttons held when a click gave the pointer back; they count only once released.
    uint32_t buttonsHeldAtCapture_ = 0;
};
