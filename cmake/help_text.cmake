# A command's --help text from the scdoc source that its manual page also includes, so the two
# say the same: headings lose their "#", bold (*…*) and underlined (_…_) words their marks (an
# underscore inside a word, as in FLIGHT_PASS_RATE, is no mark), a literal block its fences, and
# a tab becomes four spaces. @…@ placeholders stay, for the command to fill in (@PROGRAM@, the
# program's name). flight_help_text() (help_text_header.cmake) runs it at build time.
#
#   cmake -DSOURCE=program_help.scd -DHEADER=program_help_text.h -DNAME=programHelpText
#         -P help_text.cmake
cmake_minimum_required(VERSION 3.25)

file(READ ${SOURCE} text)
string(REGEX REPLACE "(^|\n)# " "\\1" text "${text}")
string(REGEX REPLACE "(^|\n)```\n" "\\1" text "${text}")
string(REPLACE "*" "" text "${text}")
string(REGEX REPLACE "(^|[^A-Za-z0-9])_" "\\1" text "${text}")
string(REGEX REPLACE "_([^A-Za-z0-9]|$)" "\\1" text "${text}")
string(REPLACE "\t" "    " text "${text}")
cmake_path(GET SOURCE FILENAME source_name)
set(header
"// Made by cmake/help_text.cmake from ${source_name}.
#pragma once

#include <string_view>

inline constexpr std::string_view ${NAME} = R\"help(${text})help\";
")
# Written only when changed, so the programs are not rebuilt for nothing.
file(WRITE ${HEADER}.new "${header}")
file(COPY_FILE ${HEADER}.new ${HEADER} ONLY_IF_DIFFERENT)
file(REMOVE ${HEADER}.new)
