// The desktop programs' command line, the same on every desktop platform: how the window
// starts (--fullscreen, --window WIDTHxHEIGHT, --scale K), the pass rate (--pass-rate, as
// FLIGHT_PASS_RATE), --help and --version. Read here without touching any window, so a refusal
// comes before one opens.
#pragma once

#include <optional>
#include <span>
#include <string>

#include "platform/desktop/pass_rate.h"

inline constexpr int maxWindowSide = 16384;
inline constexpr int maxWindowScale = 16;
// The window of the 4:3 picture at scale 1: the 320 x 200 screen's pixels 1.2 times as tall as
// wide, as a VGA monitor shows them.
inline constexpr int pictureWidth = 320;
inline constexpr int pictureHeight = 240;

struct WindowSize {
    int width = 960;  // three window pixels per screen pixel across, 3.6 down
    int height = 720;
    friend bool operator==(const WindowSize&, const WindowSize&) = default;
};

// How the program starts, as asked; what the command line leaves out is the default.
struct DesktopOptions {
    bool fullscreen = false;
    WindowSize windowSize;             // the window's, also after leaving fullscreen
    std::optional<PassRate> passRate;  // nothing: FLIGHT_PASS_RATE's (or its default)
    friend bool operator==(const DesktopOptions&, const DesktopOptions&) = default;
};

struct CommandLine {
    enum class Action { fly, help, version, refuse };
    Action action = Action::fly;
    DesktopOptions options;  // for fly
    std::string refusal;     // for refuse: what is wrong, one line without the program's name
};

// The arguments after the program's own name.
CommandLine parseCommandLine(std::span<const std::string> arguments);
