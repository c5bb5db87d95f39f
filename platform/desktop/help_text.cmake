# The programs' --help text from the scdoc source that their manual page also includes, so the
# two say the same: headings lose their "#", bold (*…*) and underlined (_…_) words their marks
# (an underscore inside a word, as in FLIGHT_PASS_RATE, is no mark), a literal block its fences,
# and a tab becomes four spaces. @PROGRAM@ stays, for the program to put its name in.
#
#   cmake -DSOURCE=program_help.scd -DHEADER=program_help_text.h -P help_text.cmake
cmake_minimum_required(VERSION 3.25)

file(READ ${SOURCE} text)
string(REGEX REPLACE "(^|\n)# " "\\1" text "${text}")
string(REGEX REPLACE "(^|\n)```\n" "\\1" text "${text}")
string(REPLACE "*" "" text "${text}")
string(REGEX REPLACE "(^|[^A-Za-z0-9])_" "\\1" text "${text}")
string(REGEX REPLACE "_([^A-Za-z0-9]|$)" "\\1" text "${text}")
string(REPLACE "\t" "    " text "${text}")
set(header
"// Made by platform/desktop/help_text.cmake from platform/desktop/program_help.scd.
#pragma once

#include <string_view>

inline constexpr std::string_view programHelpText = R\"help(${text})help\";
")
# Written only when changed, so the programs are not rebuilt for nothing.
file(WRITE ${HEADER}.new "${header}")
file(COPY_FILE ${HEADER}.new ${HEADER} ONLY_IF_DIFFERENT)
file(REMOVE ${HEADER}.new)
