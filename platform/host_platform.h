// The platform a real program runs on. Each platform build (desktop, browser, DOS) links exactly
// one definition; a program's entry point asks for it by the program's name (a window title).
#pragma once

#include "platform/platform.h"

Platform& hostPlatform(const char* programName);
