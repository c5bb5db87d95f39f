// The process's own command line, read from the system rather than handed down from main: every
// program's entry point is the same on all platforms (the browser's and DOS's have no command
// line), so the desktop platform asks for it where it needs it. Each desktop system has its own
// definition (program_arguments_linux.cpp).
#pragma once

#include <string>
#include <vector>

// The arguments after the program's name; none where the system does not tell.
std::vector<std::string> programArguments();
