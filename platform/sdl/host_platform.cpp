// The desktop build's platform: one SDL window per program, in static storage for the life of
// the process.
#include "platform/host_platform.h"

#include "platform/sdl/sdl_platform.h"

Platform& hostPlatform(const char* programName) {
    static SdlPlatform platform(programName);
    return platform;
}
