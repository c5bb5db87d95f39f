// The Windows build's platform: one Win32 window per program, in static storage for the life of
// the process.
#include "platform/host_platform.h"

#include "platform/windows/windows_platform.h"

Platform& hostPlatform(const char* programName) {
    static WindowsPlatform platform(programName);
    return platform;
}
