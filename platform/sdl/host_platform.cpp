// The desktop platform for tools that fly a scene in the window (the flight recorder's --record
// and --play): one SDL window in its default size, in static storage for the life of the
// process. The tool's command line is its own; the programs read theirs in
// program_host_platform.cpp.
#include "platform/host_platform.h"

#include "platform/sdl/sdl_platform.h"

Platform& hostPlatform(const char* programName) {
    static SdlPlatform platform(programName);
    return platform;
}
