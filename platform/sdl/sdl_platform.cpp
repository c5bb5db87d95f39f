#include "platform/sdl/sdl_platform.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <optional>
#include <thread>

#include "platform/desktop/frame_scaler.h"
#include "platform/desktop/pass_rate.h"
#include "platform/desktop/pictures_folder.h"
#include "platform/desktop/screenshot.h"
#include "platform/sdl/button_mask.h"
#include "platform/sdl/window_icon.h"

// Wayland is offered only where a compositor has announced itself: without one, the Wayland
// library writes its own complaint to standard error before SDL could report anything.
const char* desktopVideoDrivers() {
    const bool compositorAnnounced =
        std::getenv("WAYLAND_DISPLAY") != nullptr || std::getenv("WAYLAND_SOCKET") != nullptr;
    return compositorAnnounced ? "x11,wayland" : "x11";
}

// A program built with its icons links its own; others (the flight recorder) show none.
__attribute__((weak)) WindowIcon programWindowIcon() {
    return {};
}

namespace {

// Where a display reports no refresh rate (Xvfb), the common one.
constexpr int assumedRefreshRate = 60;

// The keys that steer, by their place on the keyboard.
std::optional<SteeringKey> steeringKeyOf(SDL_Scancode key) {
    switch (key) {
        case SDL_SCANCODE_LEFT:
            return SteeringKey::left;
        case SDL_SCANCODE_RIGHT:
            return SteeringKey::right;
        case SDL_SCANCODE_UP:
            return SteeringKey::up;
        case SDL_SCANCODE_DOWN:
            return SteeringKey::down;
        case SDL_SCANCODE_A:
            return SteeringKey::leftButton;
        case SDL_SCANCODE_S:
            return SteeringKey::middleButton;
        case SDL_SCANCODE_D:
            return SteeringKey::rightButton;
        default:
            return std::nullopt;
    }
}

Nanoseconds steadyNow() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}  // namespace

PassRate SdlPlatform::requestedPassRate() {
    if (options_.passRate) {
        return *options_.passRate;
    }
    const char* value = std::getenv(passRateVariable);
    const std::optional<PassRate> rate = parsePassRate(value == nullptr ? "" : value);
    if (!rate) {
        std::fprintf(stderr, "%s: %s\n", programName_, passRateRefusal(value).c_str());
        std::exit(EXIT_FAILURE);
    }
    return *rate;
}

uint32_t SdlPlatform::passesPerSecond(const PassRate& rate) {
    if (!rate.followsDisplay) {
        return rate.passesPerSecond;
    }
    SDL_DisplayMode mode{};
    const bool known = SDL_GetWindowDisplayMode(window_, &mode) == 0 && mode.refresh_rate > 0;
    return static_cast<uint32_t>(known ? mode.refresh_rate : assumedRefreshRate);
}

void SdlPlatform::setGraphicsMode() {
    // A rate that cannot be is reported before any window opens.
    const PassRate rate = requestedPassRate();
    SDL_SetHint(SDL_HINT_VIDEODRIVER, desktopVideoDrivers());
    // The click that gives the window the focus back is the one that captures the pointer
    // again; SDL would otherwise swallow it, and a second click would be needed.
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    // The window's class (X11's WM_CLASS, Wayland's app id) is the program's name, which its
    // menu entry gives as StartupWMClass, so a dock shows the window under its entry. SDL would
    // take the executable's file name; a class the user sets stays.
    setenv("SDL_VIDEO_X11_WMCLASS", programName_, 0);
    setenv("SDL_VIDEO_WAYLAND_WMCLASS", programName_, 0);
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        fail("cannot reach a display (X11 or Wayland)");
    }
    // The window's own pixels, handed to the display as they are (X11 shared memory): scaling
    // 320 x 200 up in plain C++ costs far less than a renderer where OpenGL runs in software,
    // and no GPU is needed at all. By default SDL would back the window surface with a renderer.
    // Other drivers (Wayland) keep SDL's own choice, so the window works wherever SDL draws.
    if (SDL_strcmp(SDL_GetCurrentVideoDriver(), "x11") == 0) {
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    }
    // Without game controller support (no joystick devices to reach), the mouse still steers.
    SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER);
    // Keys are read as the keyboard sent them; no text is composed from them.
    SDL_StopTextInput();

    // Started fullscreen, the window keeps its size for when it leaves fullscreen.
    const uint32_t fullscreen = options_.fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0;
    window_ = SDL_CreateWindow(title_[0] != '\0' ? title_.data() : programName_,
                               SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                               options_.windowSize.width, options_.windowSize.height,
                               SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | fullscreen);
    if (window_ == nullptr) {
        fail("cannot open a window");
    }
    setIcon();
    passClock_.emplace(passesPerSecond(rate));
    frame_.fill(0);
    capturePointer();
    showFrame();
}

void SdlPlatform::setIcon() {
    const WindowIcon icon = programWindowIcon();
    if (icon.rgba == nullptr) {
        return;
    }
    // SDL copies the pixels (X11: into _NET_WM_ICON); the surface only lends them.
    SDL_Surface* surface =
        SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(icon.rgba), icon.size, icon.size,
                                           32, 4 * icon.size, SDL_PIXELFORMAT_RGBA32);
    if (surface != nullptr) {
        SDL_SetWindowIcon(window_, surface);
        SDL_FreeSurface(surface);
    }
}

void SdlPlatform::setTextMode() {
    // A desktop has no text mode to go back to: the window goes away.
    SDL_DestroyWindow(window_);
    window_ = nullptr;
}

void SdlPlatform::setDacEntry(uint8_t index, uint8_t red, uint8_t green, uint8_t blue) {
    // Pixels already on the screen change colour with the next presented frame.
    dac_[index] = {red, green, blue};
    paletteFormat_ = SDL_PIXELFORMAT_UNKNOWN;
}

void SdlPlatform::presentFrame() {
    ++passesPresented_;
    for (;;) {
        const PassStep step = passClock_->frameDrawn(steadyNow());
        switch (step.action) {
            case PassStep::Action::show:
                showFrame();
                return;
            case PassStep::Action::skip:
                return;
            case PassStep::Action::wait:
                std::this_thread::sleep_until(
                    std::chrono::steady_clock::time_point(std::chrono::nanoseconds(step.until)));
                break;
        }
    }
}

void SdlPlatform::showFrame() {
    // Made anew by SDL after the window changed size; its size is in the window's real pixels.
    SDL_Surface* surface = SDL_GetWindowSurface(window_);
    if (surface == nullptr) {
        fail("cannot draw in the window");
    }
    if (surface->format->BytesPerPixel != 4) {
        fail("cannot draw in the window: it does not take 32-bit pixels");
    }
    if (surface->format->format != paletteFormat_) {
        mapPalette(surface->format);
    }
    if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) {
        fail("cannot draw in the window");
    }
    scaleFrame(frame_.data(), windowPalette_.data(), windowBlack_,
               static_cast<uint8_t*>(surface->pixels), surface->pitch, surface->w, surface->h);
    if (SDL_MUSTLOCK(surface)) {
        SDL_UnlockSurface(surface);
    }
    // Fails only when the window has just changed size: the next frame goes to the new surface.
    SDL_UpdateWindowSurface(window_);
}

void SdlPlatform::mapPalette(const SDL_PixelFormat* format) {
    for (size_t index = 0; index < dac_.size(); ++index) {
        const Rgb& entry = dac_[index];
        windowPalette_[index] = SDL_MapRGB(format, widenComponent(entry.red),
                                           widenComponent(entry.green), widenComponent(entry.blue));
    }
    windowBlack_ = SDL_MapRGB(format, 0, 0, 0);
    paletteFormat_ = format->format;
}

MouseMotion SdlPlatform::readMouseMotion() {
    pumpEvents();
    // Raw counts: SDL scales the motion events under a logical size, never this state. It resets
    // on each read, so motion while the pointer is free is read and dropped.
    int horizontal = 0;
    int vertical = 0;
    SDL_GetRelativeMouseState(&horizontal, &vertical);
    if (!pointerCaptured_) {
        horizontal = 0;
        vertical = 0;
    }
    // The controllers and the steering keys are read once a pass, here, where the pass reads
    // its motion; their buttons count with the mouse's just after.
    const ControllerInput::Reading controllers = controllers_.read();
    const PassInput others = {horizontal + controllers.horizontal, vertical + controllers.vertical,
                              controllers.buttons};
    passInput_ = withKeys(others, keySteering_.pass(steeringKeys_.takeHeld()));
    // withKeys keeps the counts within the mouse driver's 16-bit words, wrapped.
    return {static_cast<int16_t>(passInput_.horizontal), static_cast<int16_t>(passInput_.vertical)};
}

uint16_t SdlPlatform::readMouseButtons() {
    const uint32_t held = SDL_GetMouseState(nullptr, nullptr);
    if (!pointerCaptured_) {
        return passInput_.buttons;
    }
    buttonsHeldAtCapture_ &= held;
    return static_cast<uint16_t>(dosButtonMask(held & ~buttonsHeldAtCapture_) | passInput_.buttons);
}

uint8_t SdlPlatform::readScanCode() {
    pumpEvents();
    // A window asked to close reads as Esc held, so the program ends the way it always does.
    return closeRequested_ ? setOneBytes(SDL_SCANCODE_ESCAPE).press : keyboard_.lastByte();
}

void SdlPlatform::exitProgram(uint8_t status) {
    controllers_.closeAll();
    SDL_Quit();
    std::exit(status);
}

void SdlPlatform::pumpEvents() {
    SDL_Event event;
    while (SDL_PollEvent(&event) != 0) {
        handle(event);
    }
}

void SdlPlatform::handle(const SDL_Event& event) {
    if (bool escape = false; controllers_.handle(event, escape)) {
        // The controller's Back is the Esc key: pressed, held, released.
        escape ? keyboard_.keyDown(SDL_SCANCODE_ESCAPE) : keyboard_.keyUp(SDL_SCANCODE_ESCAPE);
        return;
    }
    switch (event.type) {
        case SDL_QUIT:  // the close button, SIGTERM and SIGINT
            closeRequested_ = true;
            break;
        case SDL_WINDOWEVENT:
            if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
                releasePointer();
                steeringKeys_.releaseAll();  // their releases go to another window
            } else if (event.window.event == SDL_WINDOWEVENT_CLOSE) {
                closeRequested_ = true;
            }
            break;
        case SDL_MOUSEBUTTONDOWN:
            if (!pointerCaptured_) {
                capturePointer();
            }
            break;
        case SDL_KEYDOWN:
            if (event.key.keysym.scancode == SDL_SCANCODE_RETURN &&
                (event.key.keysym.mod & KMOD_ALT) != 0 && event.key.repeat == 0) {
                toggleFullscreen();
            }
            // The key still reaches the program, as every key does.
            if (event.key.keysym.scancode == SDL_SCANCODE_F12 && event.key.repeat == 0) {
                saveScreenshot();
            }
            keyboard_.keyDown(event.key.keysym.scancode);
            if (const auto key = steeringKeyOf(event.key.keysym.scancode)) {
                steeringKeys_.press(*key);
            }
            break;
        case SDL_KEYUP:
            keyboard_.keyUp(event.key.keysym.scancode);
            if (const auto key = steeringKeyOf(event.key.keysym.scancode)) {
                steeringKeys_.release(*key);
            }
            break;
        default:
            break;
    }
}

void SdlPlatform::capturePointer() {
    if (SDL_SetRelativeMouseMode(SDL_TRUE) != 0) {
        return;
    }
    pointerCaptured_ = true;
    buttonsHeldAtCapture_ = SDL_GetMouseState(nullptr, nullptr);
    SDL_GetRelativeMouseState(nullptr, nullptr);  // motion before the capture is not the flight's
}

void SdlPlatform::releasePointer() {
    SDL_SetRelativeMouseMode(SDL_FALSE);
    pointerCaptured_ = false;
}

void SdlPlatform::toggleFullscreen() {
    const bool fullscreen = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) ==
                            SDL_WINDOW_FULLSCREEN_DESKTOP;
    SDL_SetWindowFullscreen(window_, fullscreen ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
}

void SdlPlatform::saveScreenshot() {
    // Events are read between passes, when frame_ holds the whole frame of the last pass.
    if (passesPresented_ == 0) {
        return;
    }
    const std::optional<std::filesystem::path> folder = picturesFolder(processEnvironment);
    if (!folder) {
        std::fprintf(stderr, "%s: no screenshot: neither XDG_PICTURES_DIR nor HOME is set\n",
                     programName_);
        return;
    }
    const SavedScreenshot saved = ::saveScreenshot(
        programName_, passesPresented_ - 1, frame_.data(), dac_, *folder, std::time(nullptr));
    if (saved.path.empty()) {
        std::fprintf(stderr, "%s: no screenshot: %s\n", programName_, saved.failure.c_str());
        return;
    }
    std::printf("%s: screenshot of pass %u: %s\n", programName_, passesPresented_ - 1,
                saved.path.c_str());
    std::fflush(stdout);
}

void SdlPlatform::fail(const char* what) {
    std::fprintf(stderr, "%s: %s: %s\n", programName_, what, SDL_GetError());
    SDL_Quit();
    std::exit(EXIT_FAILURE);
}

// An ASCII title: libX11 loses a few bytes on each title it converts from other UTF-8 text.
void SdlPlatform::setTitleMark(const char* mark) {
    std::snprintf(title_.data(), title_.size(), "%s%s%s", programName_,
                  mark[0] != '\0' ? " - " : "", mark);
    if (window_ != nullptr) {
        SDL_SetWindowTitle(window_, title_.data());
    }
}
