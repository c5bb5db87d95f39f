/*
 * Ends the process or hands back options, depending on what parseCommandLine made of the
 * arguments. In takeCommandLine only the fly action returns to the caller; help and version print
 * and then share the exit after the switch, while a refusal exits inside its own case with its own
 * status.
 */
#include "platform/desktop/program_command_line.h"

#include <cstdio>
#include <cstdlib>

#include "platform/desktop/program_help_text.h"

std::string programHelp(const char* programName) {
    std::string help = std::string("Usage: ") + programName +
                       " [--fullscreen | --window WIDTHxHEIGHT | --scale K] [--pass-rate "
                       "N|display]\n       " +
                       programName + " --help | --version\n\n";
    const std::string_view placeholder = "@PROGRAM@";
    for (size_t at = 0;;) {
        const size_t found = programHelpText.find(placeholder, at);
        // After the last placeholder found is npos, so the count is larger than the text left;
        // substr cuts it to the end, and the tail is added before the loop stops.
        help.append(programHelpText.substr(at, found - at));
        if (found == std::string_view::npos) {
            break;
        }
        help.append(programName);
        at = found + placeholder.size();
    }
    return help;
}

DesktopOptions takeCommandLine(const char* programName, std::span<const std::string> arguments) {
    const CommandLine line = parseCommandLine(arguments);
    switch (line.action) {
        case CommandLine::Action::fly:
            return line.options;
        case CommandLine::Action::help:
            std::fputs(programHelp(programName).c_str(), stdout);
            break;
        case CommandLine::Action::version:
            std::printf("%s %s\n", programName, FLIGHT_VERSION);
            break;
        case CommandLine::Action::refuse:
            std::fprintf(stderr, "%s: %s; %s --help lists the options\n", programName,
                         line.refusal.c_str(), programName);
            std::exit(commandLineRefusedStatus);
    }
    // Output may still sit in the buffer, so it is flushed before the status is chosen: text that
    // cannot be written out then ends in EXIT_FAILURE.
    std::exit(std::fflush(stdout) == 0 ? EXIT_SUCCESS : EXIT_FAILURE);
}
