#include "platform/windows/windows_platform.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/desktop/frame_scaler.h"
#include "platform/windows/key_bytes.h"
#include "platform/windows/steering_key.h"

// MinGW-w64 10's headers lack the flag of Windows 10 1803 (and Wine 8) for a timer of
// high resolution; older systems refuse it, and the ordinary timer is taken there.
#ifndef CREATE_WAITABLE_TIMER_HIGH_RESOLUTION
#define CREATE_WAITABLE_TIMER_HIGH_RESOLUTION 0x00000002
#endif

namespace {

constexpr DWORD windowedStyle = WS_OVERLAPPEDWINDOW;
// Where a display reports no refresh rate, the common one.
constexpr uint32_t assumedRefreshRate = 60;
constexpr wchar_t windowClass[] = L"FlightWindow";

std::wstring wideOf(const char* text) {
    const int size = MultiByteToWideChar(CP_UTF8, 0, text, -1, nullptr, 0);
    std::wstring wide(static_cast<size_t>(size > 0 ? size : 1), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text, -1, wide.data(), size);
    wide.resize(wide.size() - 1);
    return wide;
}

// A steady clock in nanoseconds: the performance counter.
Nanoseconds steadyNow() {
    static const int64_t frequency = [] {
        LARGE_INTEGER value;
        QueryPerformanceFrequency(&value);
        return static_cast<int64_t>(value.QuadPart);
    }();
    LARGE_INTEGER count;
    QueryPerformanceCounter(&count);
    const int64_t ticks = count.QuadPart;
    // Split so that the product stays far from overflowing however long the machine has run.
    return ticks / frequency * nanosecondsPerSecond +
           ticks % frequency * nanosecondsPerSecond / frequency;
}

// One line on standard error where the program has one (started from a console or with its
// output redirected); a GUI program started from the desktop has none, and gets a message box.
void report(const std::string& line) {
    const HANDLE error = GetStdHandle(STD_ERROR_HANDLE);
    if (error != nullptr && error != INVALID_HANDLE_VALUE &&
        GetFileType(error) != FILE_TYPE_UNKNOWN) {
        const std::string text = line + "\n";
        DWORD written = 0;
        WriteFile(error, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
        return;
    }
    MessageBoxW(nullptr, wideOf(line.c_str()).c_str(), nullptr, MB_OK | MB_ICONERROR);
}

std::string systemReason(DWORD error) {
    wchar_t* buffer = nullptr;
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, error, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    std::string text;
    for (DWORD i = 0; i < length; ++i) {
        // The system's messages are ASCII in English; anything else is not shown.
        const wchar_t c = buffer[i];
        text += (c == L'\r' || c == L'\n') ? ' ' : (c < 0x80 ? static_cast<char>(c) : '?');
    }
    LocalFree(buffer);
    while (!text.empty() && (text.back() == ' ' || text.back() == '.')) {
        text.pop_back();
    }
    return text.empty() ? "error " + std::to_string(error) : text;
}

}  // namespace

PassRate WindowsPlatform::requestedPassRate() {
    if (options_.passRate) {
        return *options_.passRate;
    }
    const char* value = std::getenv(passRateVariable);
    const std::optional<PassRate> rate = parsePassRate(value == nullptr ? "" : value);
    if (!rate) {
        report(std::string(programName_) + ": " + passRateRefusal(value));
        std::exit(EXIT_FAILURE);
    }
    return *rate;
}

uint32_t WindowsPlatform::displayRefreshRate() const {
    MONITORINFOEXW monitor = {};
    monitor.cbSize = sizeof monitor;
    DEVMODEW mode = {};
    mode.dmSize = sizeof mode;
    if (GetMonitorInfoW(MonitorFromWindow(window_, MONITOR_DEFAULTTOPRIMARY), &monitor) &&
        EnumDisplaySettingsW(monitor.szDevice, ENUM_CURRENT_SETTINGS, &mode) &&
        mode.dmDisplayFrequency > 1) {
        return mode.dmDisplayFrequency;
    }
    return assumedRefreshRate;
}

void WindowsPlatform::setGraphicsMode() {
    // A rate that cannot be is reported before any window opens.
    const PassRate rate = requestedPassRate();
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSEXW windowClassInfo = {};
    windowClassInfo.cbSize = sizeof windowClassInfo;
    windowClassInfo.lpfnWndProc = windowProcedure;
    windowClassInfo.hInstance = instance;
    windowClassInfo.hIcon = LoadIconW(instance, L"PROGRAM");
    windowClassInfo.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    windowClassInfo.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    windowClassInfo.lpszClassName = windowClass;
    if (RegisterClassExW(&windowClassInfo) == 0) {
        fail("cannot open a window", GetLastError());
    }
    // The client area, where the picture goes, in real pixels (960 x 720 unless asked).
    RECT frame = {0, 0, options_.windowSize.width, options_.windowSize.height};
    AdjustWindowRectEx(&frame, windowedStyle, FALSE, 0);
    window_ = CreateWindowExW(0, windowClass,
                              wideOf(title_[0] != '\0' ? title_.data() : programName_).c_str(),
                              windowedStyle, CW_USEDEFAULT, CW_USEDEFAULT, frame.right - frame.left,
                              frame.bottom - frame.top, nullptr, nullptr, instance, this);
    if (window_ == nullptr) {
        fail("cannot open a window", GetLastError());
    }
    // Centred on its monitor.
    MONITORINFO monitor = {};
    monitor.cbSize = sizeof monitor;
    if (GetMonitorInfoW(MonitorFromWindow(window_, MONITOR_DEFAULTTOPRIMARY), &monitor)) {
        const RECT& work = monitor.rcWork;
        const int width = frame.right - frame.left;
        const int height = frame.bottom - frame.top;
        SetWindowPos(window_, nullptr, work.left + (work.right - work.left - width) / 2,
                     work.top + (work.bottom - work.top - height) / 2, 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    // Raw mouse motion: the counts the mouse sends, whatever the cursor's speed settings.
    RAWINPUTDEVICE mouse = {};
    mouse.usUsagePage = 0x01;  // generic desktop controls
    mouse.usUsage = 0x02;      // mouse
    mouse.hwndTarget = window_;
    if (!RegisterRawInputDevices(&mouse, 1, sizeof mouse)) {
        fail("cannot read the mouse", GetLastError());
    }
    timer_ = CreateWaitableTimerExW(nullptr, nullptr, CREATE_WAITABLE_TIMER_HIGH_RESOLUTION,
                                    TIMER_ALL_ACCESS);
    if (timer_ == nullptr) {
        // Older Windows: a timer of the system's ordinary resolution.
        timer_ = CreateWaitableTimerExW(nullptr, nullptr, 0, TIMER_ALL_ACCESS);
    }
    if (timer_ == nullptr) {
        fail("cannot make the pass clock's timer", GetLastError());
    }
    passClock_.emplace(rate.followsDisplay ? displayRefreshRate() : rate.passesPerSecond);
    frame_.fill(0);
    ShowWindow(window_, SW_SHOW);
    SetForegroundWindow(window_);
    if (options_.fullscreen) {
        toggleFullscreen();
    }
    resizeSurface();
    capturePointer();
    drawFrame();
    pumpMessages();
}

void WindowsPlatform::setTextMode() {
    // A desktop has no text mode to go back to: the window goes away. Hidden rather than
    // destroyed: destroying it can take seconds, and the process ends next anyway.
    releasePointer();
    ShowWindow(window_, SW_HIDE);
}

void WindowsPlatform::setDacEntry(uint8_t index, uint8_t red, uint8_t green, uint8_t blue) {
    // Pixels already on the screen change colour with the next presented frame.
    dac_[index] = {red, green, blue};
    windowPalette_[index] = static_cast<uint32_t>(widenComponent(red)) << 16 |
                            static_cast<uint32_t>(widenComponent(green)) << 8 |
                            widenComponent(blue);
}

void WindowsPlatform::presentFrame() {
    for (;;) {
        const PassStep step = passClock_->frameDrawn(steadyNow());
        switch (step.action) {
            case PassStep::Action::show:
                drawFrame();
                return;
            case PassStep::Action::skip:
                return;
            case PassStep::Action::wait:
                waitUntil(step.until);
                break;
        }
    }
}

void WindowsPlatform::waitUntil(Nanoseconds due) {
    // Messages are handled while waiting, so the window answers at once.
    for (Nanoseconds now = steadyNow(); now < due; now = steadyNow()) {
        LARGE_INTEGER relative;
        relative.QuadPart = -((due - now + 99) / 100);  // in 100 ns, negative: from now
        if (!SetWaitableTimer(timer_, &relative, 0, nullptr, nullptr, FALSE)) {
            Sleep(1);
            continue;
        }
        if (MsgWaitForMultipleObjects(1, &timer_, FALSE, INFINITE, QS_ALLINPUT) ==
            WAIT_OBJECT_0 + 1) {
            pumpMessages();
        }
    }
}

void WindowsPlatform::resizeSurface() {
    RECT client = {};
    GetClientRect(window_, &client);
    const int width = client.right - client.left;
    const int height = client.bottom - client.top;
    if (width == surfaceWidth_ && height == surfaceHeight_ && surface_ != nullptr) {
        return;
    }
    if (surfaceDc_ == nullptr) {
        surfaceDc_ = CreateCompatibleDC(nullptr);
    }
    if (surface_ != nullptr) {
        SelectObject(surfaceDc_, surfaceDefault_);
        DeleteObject(surface_);
        surface_ = nullptr;
        surfacePixels_ = nullptr;
    }
    surfaceWidth_ = width;
    surfaceHeight_ = height;
    if (width <= 0 || height <= 0) {
        return;  // minimised: nothing to draw into
    }
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;  // rows top first
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* pixels = nullptr;
    surface_ = CreateDIBSection(surfaceDc_, &info, DIB_RGB_COLORS, &pixels, nullptr, 0);
    if (surface_ == nullptr) {
        fail("cannot draw in the window", GetLastError());
    }
    surfacePixels_ = static_cast<uint8_t*>(pixels);
    surfaceDefault_ = SelectObject(surfaceDc_, surface_);
}

void WindowsPlatform::drawFrame() {
    if (surfacePixels_ == nullptr) {
        return;
    }
    scaleFrame(frame_.data(), windowPalette_.data(), 0, surfacePixels_, surfaceWidth_ * 4,
               surfaceWidth_, surfaceHeight_);
    GdiFlush();
    const HDC target = GetDC(window_);
    showSurface(target);
    ReleaseDC(window_, target);
}

void WindowsPlatform::showSurface(HDC target) {
    if (surface_ != nullptr) {
        BitBlt(target, 0, 0, surfaceWidth_, surfaceHeight_, surfaceDc_, 0, 0, SRCCOPY);
    }
}

MouseMotion WindowsPlatform::readMouseMotion() {
    pumpMessages();
    int32_t horizontal = motionX_;
    int32_t vertical = motionY_;
    motionX_ = 0;
    motionY_ = 0;
    // The controllers and the steering keys are read once a pass, here, where the pass reads
    // its motion; their buttons count with the mouse's just after.
    const ControllerInput::Reading controllers = controllers_.read();
    if (controllers.back != controllerBackHeld_) {
        // The controller's Back is the Esc key: pressed, held, released.
        controllerBackHeld_ = controllers.back;
        keyboardByte_ = controllerBackHeld_ ? escPressCode : escPressCode | 0x80;
    }
    const PassInput others = {horizontal + controllers.horizontal, vertical + controllers.vertical,
                              controllers.buttons};
    passInput_ = withKeys(others, keySteering_.pass(steeringKeys_.takeHeld()));
    // withKeys keeps the counts within the mouse driver's 16-bit words, wrapped.
    return {static_cast<int16_t>(passInput_.horizontal), static_cast<int16_t>(passInput_.vertical)};
}

uint16_t WindowsPlatform::readMouseButtons() {
    if (!pointerCaptured_) {
        return passInput_.buttons;
    }
    buttonsHeldAtCapture_ &= buttonsHeld_;
    return static_cast<uint16_t>((buttonsHeld_ & ~buttonsHeldAtCapture_) | passInput_.buttons);
}

uint8_t WindowsPlatform::readScanCode() {
    pumpMessages();
    // A window asked to close reads as Esc held, so the program ends the way it always does.
    return closeRequested_ ? escPressCode : keyboardByte_;
}

void WindowsPlatform::exitProgram(uint8_t status) {
    releasePointer();
    std::exit(status);
}

void WindowsPlatform::pumpMessages() {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (message.message == WM_QUIT) {
            closeRequested_ = true;
            continue;
        }
        DispatchMessageW(&message);
    }
}

LRESULT CALLBACK WindowsPlatform::windowProcedure(HWND window, UINT message, WPARAM wParam,
                                                  LPARAM lParam) {
    if (message == WM_NCCREATE) {
        const auto* creation = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        SetWindowLongPtrW(window, GWLP_USERDATA,
                          reinterpret_cast<LONG_PTR>(creation->lpCreateParams));
    }
    auto* platform = reinterpret_cast<WindowsPlatform*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (platform == nullptr || platform->window_ != window) {
        return DefWindowProcW(window, message, wParam, lParam);
    }
    return platform->handle(message, wParam, lParam);
}

LRESULT WindowsPlatform::handle(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_CLOSE:  // the close button, Alt+F4 from the system menu, a close request
            closeRequested_ = true;
            return 0;
        case WM_INPUT:
            readRawInput(lParam);
            break;  // DefWindowProc cleans up after the input
        case WM_KEYDOWN:
        case WM_SYSKEYDOWN:
            if (wParam == VK_RETURN && (lParam & (1 << 29)) != 0 && (lParam & (1 << 30)) == 0) {
                toggleFullscreen();  // Alt+Enter, not its repeats
            }
            if (wParam == VK_F4 && (lParam & (1 << 29)) != 0) {
                closeRequested_ = true;  // Alt+F4
            }
            key(wParam, lParam, false);
            // Not to DefWindowProc: Alt and F10 would open the window's menu and stop the flight.
            return 0;
        case WM_KEYUP:
        case WM_SYSKEYUP:
            key(wParam, lParam, true);
            return 0;
        case WM_SYSCHAR:  // Alt with a key: no menu, no beep
            return 0;
        case WM_SYSCOMMAND:
            if ((wParam & 0xFFF0) == SC_KEYMENU) {
                return 0;
            }
            break;
        case WM_LBUTTONDOWN:
            button(1, true);
            return 0;
        case WM_LBUTTONUP:
            button(1, false);
            return 0;
        case WM_RBUTTONDOWN:
            button(2, true);
            return 0;
        case WM_RBUTTONUP:
            button(2, false);
            return 0;
        case WM_MBUTTONDOWN:
            button(4, true);
            return 0;
        case WM_MBUTTONUP:
            button(4, false);
            return 0;
        case WM_SETCURSOR:
            if (pointerCaptured_ && LOWORD(lParam) == HTCLIENT) {
                SetCursor(nullptr);  // no cursor over the flight
                return TRUE;
            }
            break;
        case WM_KILLFOCUS:
            releasePointer();
            buttonsHeld_ = 0;
            steeringKeys_.releaseAll();  // their releases go to another window
            break;
        case WM_ACTIVATE:
            if (LOWORD(wParam) == WA_INACTIVE) {
                releasePointer();
                buttonsHeld_ = 0;
                steeringKeys_.releaseAll();
            }
            break;
        case WM_SIZE:
            resizeSurface();
            drawFrame();
            if (pointerCaptured_) {
                capturePointer();  // the cursor is held in the window's new place
            }
            break;
        case WM_MOVE:
            if (pointerCaptured_) {
                capturePointer();
            }
            break;
        case WM_DPICHANGED: {
            // Per-monitor DPI aware: the window keeps its size in real pixels' worth of the
            // monitor it moved to, as the system suggests.
            const auto* suggested = reinterpret_cast<const RECT*>(lParam);
            SetWindowPos(window_, nullptr, suggested->left, suggested->top,
                         suggested->right - suggested->left, suggested->bottom - suggested->top,
                         SWP_NOZORDER | SWP_NOACTIVATE);
            return 0;
        }
        case WM_PAINT: {
            PAINTSTRUCT paint;
            const HDC target = BeginPaint(window_, &paint);
            showSurface(target);
            EndPaint(window_, &paint);
            return 0;
        }
        case WM_ERASEBKGND:
            return 1;  // the surface covers the whole window
        default:
            break;
    }
    return DefWindowProcW(window_, message, wParam, lParam);
}

void WindowsPlatform::readRawInput(LPARAM lParam) {
    RAWINPUT input = {};
    UINT size = sizeof input;
    if (GetRawInputData(reinterpret_cast<HRAWINPUT>(lParam), RID_INPUT, &input, &size,
                        sizeof(RAWINPUTHEADER)) == static_cast<UINT>(-1)) {
        return;
    }
    if (input.header.dwType != RIM_TYPEMOUSE || !pointerCaptured_ ||
        (input.data.mouse.usFlags & MOUSE_MOVE_ABSOLUTE) != 0) {
        return;  // motion while the pointer is free is not the flight's
    }
    motionX_ += input.data.mouse.lLastX;
    motionY_ += input.data.mouse.lLastY;
}

void WindowsPlatform::key(WPARAM virtualKey, LPARAM lParam, bool released) {
    if (const uint8_t sent = keyByte(virtualKey, lParam, released); sent != 0) {
        keyboardByte_ = sent;
    }
    if (const auto steering = steeringKeyOf(lParam)) {
        if (released) {
            steeringKeys_.release(*steering);
        } else {
            steeringKeys_.press(*steering);
        }
    }
}

// The mark in ASCII, as on the Linux desktop, so both titles read alike.
void WindowsPlatform::setTitleMark(const char* mark) {
    std::snprintf(title_.data(), title_.size(), "%s%s%s", programName_,
                  mark[0] != '\0' ? " - " : "", mark);
    if (window_ != nullptr) {
        SetWindowTextW(window_, wideOf(title_.data()).c_str());
    }
}

void WindowsPlatform::button(uint16_t mask, bool down) {
    if (!down) {
        buttonsHeld_ = static_cast<uint16_t>(buttonsHeld_ & ~mask);
        return;
    }
    buttonsHeld_ = static_cast<uint16_t>(buttonsHeld_ | mask);
    if (!pointerCaptured_) {
        // The click that takes the pointer back is not a button of the flight.
        capturePointer();
    }
}

void WindowsPlatform::capturePointer() {
    RECT client = {};
    GetClientRect(window_, &client);
    MapWindowPoints(window_, nullptr, reinterpret_cast<POINT*>(&client), 2);
    ClipCursor(&client);
    if (!pointerCaptured_) {
        pointerCaptured_ = true;
        buttonsHeldAtCapture_ = buttonsHeld_;
        motionX_ = 0;  // motion before the capture is not the flight's
        motionY_ = 0;
        SetCursor(nullptr);
    }
}

void WindowsPlatform::releasePointer() {
    if (pointerCaptured_) {
        pointerCaptured_ = false;
        ClipCursor(nullptr);
        SetCursor(LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW)));
    }
}

void WindowsPlatform::toggleFullscreen() {
    if (!fullscreen_) {
        MONITORINFO monitor = {};
        monitor.cbSize = sizeof monitor;
        if (!GetMonitorInfoW(MonitorFromWindow(window_, MONITOR_DEFAULTTONEAREST), &monitor)) {
            return;
        }
        GetWindowRect(window_, &windowedRect_);
        windowedStyle_ = GetWindowLongPtrW(window_, GWL_STYLE);
        // A borderless window the size of the monitor: no change of the display's mode.
        SetWindowLongPtrW(window_, GWL_STYLE, (windowedStyle_ & ~WS_OVERLAPPEDWINDOW) | WS_POPUP);
        const RECT& area = monitor.rcMonitor;
        SetWindowPos(window_, HWND_TOP, area.left, area.top, area.right - area.left,
                     area.bottom - area.top, SWP_FRAMECHANGED | SWP_NOOWNERZORDER);
        fullscreen_ = true;
    } else {
        SetWindowLongPtrW(window_, GWL_STYLE, windowedStyle_);
        SetWindowPos(window_, nullptr, windowedRect_.left, windowedRect_.top,
                     windowedRect_.right - windowedRect_.left,
                     windowedRect_.bottom - windowedRect_.top,
                     SWP_FRAMECHANGED | SWP_NOZORDER | SWP_NOOWNERZORDER);
        fullscreen_ = false;
    }
}

void WindowsPlatform::fail(const char* what, DWORD error) {
    releasePointer();
    report(std::string(programName_) + ": " + what + ": " + systemReason(error));
    std::exit(EXIT_FAILURE);
}
