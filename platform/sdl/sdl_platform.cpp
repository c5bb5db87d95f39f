#include "platform/sdl/sdl_platform.h"

#include <cstdio>
#include <cstdlib>

#include "platform/sdl/button_mask.h"
#include "platform/sdl/dac_colour.h"
#include "platform/sdl/picture_rect.h"

namespace {

constexpr int defaultWindowWidth = 960;   // three window pixels per screen pixel across,
constexpr int defaultWindowHeight = 720;  // 3.6 down: the 4:3 shape of a VGA monitor

}  // namespace

// Wayland is offered only where a compositor has announced itself: without one, the Wayland
// library writes its own complaint to standard error before SDL could report anything.
const char* desktopVideoDrivers() {
    const bool compositorAnnounced =
        std::getenv("WAYLAND_DISPLAY") != nullptr || std::getenv("WAYLAND_SOCKET") != nullptr;
    return compositorAnnounced ? "x11,wayland" : "x11";
}

void SdlPlatform::setGraphicsMode() {
    SDL_SetHint(SDL_HINT_VIDEODRIVER, desktopVideoDrivers());
    // The click that gives the window the focus back is the one that captures the pointer
    // again; SDL would otherwise swallow it, and a second click would be needed.
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        fail("cannot reach a display (X11 or Wayland)");
    }
    // Keys are read as the keyboard sent them; no text is composed from them.
    SDL_StopTextInput();

    window_ = SDL_CreateWindow(programName_, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                               defaultWindowWidth, defaultWindowHeight,
                               SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (window_ == nullptr) {
        fail("cannot open a window");
    }
    renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_PRESENTVSYNC);
    if (renderer_ == nullptr) {
        fail("cannot draw in the window");
    }
    // The renderer refuses indexed textures, so each frame goes through the palette into one of
    // the window's own format.
    texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING,
                                 screenWidth, screenHeight);
    if (texture_ == nullptr) {
        fail("cannot draw in the window");
    }
    // Explicit, so that a user's SDL_RENDER_SCALE_QUALITY cannot blur the pixels.
    SDL_SetTextureScaleMode(texture_, SDL_ScaleModeNearest);

    frame_.fill(0);
    capturePointer();
    showFrame();
}

void SdlPlatform::setTextMode() {
    // A desktop has no text mode to go back to: the window goes away.
    SDL_DestroyTexture(texture_);
    SDL_DestroyRenderer(renderer_);
    SDL_DestroyWindow(window_);
    texture_ = nullptr;
    renderer_ = nullptr;
    window_ = nullptr;
}

void SdlPlatform::setDacEntry(uint8_t index, uint8_t red, uint8_t green, uint8_t blue) {
    // Pixels already on the screen change colour with the next presented frame.
    windowPalette_[index] = windowPixel(red, green, blue);
}

void SdlPlatform::presentFrame() {
    showFrame();
}

void SdlPlatform::showFrame() {
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(texture_, nullptr, &pixels, &pitch) != 0) {
        fail("cannot draw in the window");
    }
    const uint8_t* source = frame_.data();
    for (int row = 0; row < screenHeight; ++row) {
        auto* target = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(pixels) + row * pitch);
        for (int column = 0; column < screenWidth; ++column) {
            target[column] = windowPalette_[*source++];
        }
    }
    SDL_UnlockTexture(texture_);

    // The window's real pixels, which differ from its size in points on a high-DPI display.
    int outputWidth = 0;
    int outputHeight = 0;
    SDL_GetRendererOutputSize(renderer_, &outputWidth, &outputHeight);
    const PictureRect picture = pictureRect(outputWidth, outputHeight);
    const SDL_Rect target = {picture.x, picture.y, picture.width, picture.height};
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, SDL_ALPHA_OPAQUE);
    SDL_RenderClear(renderer_);
    SDL_RenderCopy(renderer_, texture_, nullptr, &target);
    SDL_RenderPresent(renderer_);
}

MouseMotion SdlPlatform::readMouseMotion() {
    pumpEvents();
    // Raw counts: SDL scales the motion events under a logical size, never this state. It resets
    // on each read, so motion while the pointer is free is read and dropped.
    int horizontal = 0;
    int vertical = 0;
    SDL_GetRelativeMouseState(&horizontal, &vertical);
    if (!pointerCaptured_) {
        return {};
    }
    // The mouse driver counts in 16-bit words, which wrap.
    return {static_cast<int16_t>(horizontal), static_cast<int16_t>(vertical)};
}

uint16_t SdlPlatform::readMouseButtons() {
    const uint32_t held = SDL_GetMouseState(nullptr, nullptr);
    if (!pointerCaptured_) {
        return 0;
    }
    buttonsHeldAtCapture_ &= held;
    return dosButtonMask(held & ~buttonsHeldAtCapture_);
}

uint8_t SdlPlatform::readScanCode() {
    pumpEvents();
    // A window asked to close reads as Esc held, so the program ends the way it always does.
    return closeRequested_ ? setOneBytes(SDL_SCANCODE_ESCAPE).press : keyboard_.lastByte();
}

void SdlPlatform::exitProgram(uint8_t status) {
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
    switch (event.type) {
        case SDL_QUIT:  // the close button, SIGTERM and SIGINT
            closeRequested_ = true;
            break;
        case SDL_WINDOWEVENT:
            if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
                releasePointer();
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
            keyboard_.keyDown(event.key.keysym.scancode);
            break;
        case SDL_KEYUP:
            keyboard_.keyUp(event.key.keysym.scancode);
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

void SdlPlatform::fail(const char* what) {
    std::fprintf(stderr, "%s: %s: %s\n", programName_, what, SDL_GetError());
    SDL_Quit();
    std::exit(EXIT_FAILURE);
}
