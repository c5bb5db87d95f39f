// The programs' platform: one Win32 window, started as the program's command line asks. The
// command line is read before the window opens, so --help, --version and a refusal open none.
#include "platform/desktop/program_arguments.h"
#include "platform/desktop/program_command_line.h"
#include "platform/host_platform.h"
#include "platform/windows/windows_platform.h"

Platform& hostPlatform(const char* programName) {
    static WindowsPlatform platform(programName, takeCommandLine(programName, programArguments()));
    return platform;
}
