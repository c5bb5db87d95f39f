// The programs' platform: one Win32 window, started as the program's command line asks. The
// command line is read before the window opens, so --help, --version and a refusal open none.
#include <windows.h>

#include <cstdio>

#include "platform/desktop/program_arguments.h"
#include "platform/desktop/program_command_line.h"
#include "platform/host_platform.h"
#include "platform/windows/windows_platform.h"

namespace {

// A GUI program started from a command prompt gets no standard output or error of its own:
// where it has neither, it writes to the console of the prompt that started it, if any, so
// --help, --version and error lines reach the user. Redirected output is used as it is.
void useParentConsole() {
    if (GetStdHandle(STD_OUTPUT_HANDLE) != nullptr || GetStdHandle(STD_ERROR_HANDLE) != nullptr ||
        !AttachConsole(ATTACH_PARENT_PROCESS)) {
        return;
    }
    const HANDLE console =
        CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (console == INVALID_HANDLE_VALUE) {
        return;
    }
    SetStdHandle(STD_OUTPUT_HANDLE, console);
    SetStdHandle(STD_ERROR_HANDLE, console);
    std::freopen("CONOUT$", "w", stdout);
    std::freopen("CONOUT$", "w", stderr);
}

}  // namespace

Platform& hostPlatform(const char* programName) {
    static WindowsPlatform platform(programName, [&] {
        useParentConsole();
        return takeCommandLine(programName, programArguments());
    }());
    return platform;
}
