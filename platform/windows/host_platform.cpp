// The Windows platform for tools that fly a scene in the window (flightcap's --record and
// --play): one Win32 window in its default size, in static storage for the life of the process.
// The tool's command line is its own; the programs read theirs in program_host_platform.cpp.
#include "platform/host_platform.h"

#include "platform/windows/windows_platform.h"

Platform& hostPlatform(const char* programName) {
    static WindowsPlatform platform(programName);
    return platform;
}
