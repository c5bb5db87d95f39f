// What a desktop program does with its command line before anything else: --help and --version
// print and end the program with status 0, a refusal prints one line on standard error and ends
// it with status 2; otherwise the options come back for the window.
#pragma once

#include <span>
#include <string>

#include "platform/desktop/command_line.h"

inline constexpr int commandLineRefusedStatus = 2;

// The --help text, with the program's name in place.
std::string programHelp(const char* programName);

DesktopOptions takeCommandLine(const char* programName, std::span<const std::string> arguments);
