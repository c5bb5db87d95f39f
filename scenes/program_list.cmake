# The list of programs that flight_add_program() (programs.cmake) builds up, read before
# anything else is configured, and what the build makes of it for the rest of the tree: the
# header that names each program with its scene profile (scenes/program_list.h, for the flight
# recorder, the benchmarks and the DOS test programs) and PROJECT_BINARY_DIR/programs.json (for
# the scripts and the tests).
include_guard(GLOBAL)

# What each program's definition gives, in this order.
set(FLIGHT_PROGRAM_FIELDS SCENE DOS_FILE TITLE SUMMARY DESCRIPTION PICTURE SMALL_ICON)

# flight_add_program(NAME SCENE TYPE DOS_FILE FILE.COM TITLE text SUMMARY text DESCRIPTION text
#                    PICTURE text SMALL_ICON LEFT,TOP,RIGHT,BOTTOM): the program NAME, its entry
# point NAME/main.cpp and its scene profile TYPE in NAME/NAME_scene.h; the DOS file name (8.3);
# its title and a summary of one line for menus; the line its pages show; what its picture shows
# (the front page's alternative text); and the part of the frame its icons show at 16 to 32
# pixels (packaging/make_icons.py), where the scene shows what sets it apart.
function(flight_add_program program)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "${FLIGHT_PROGRAM_FIELDS}" "")
    string(LENGTH "${program}" length)
    if(NOT program MATCHES "^[a-z][a-z0-9]*$" OR length GREATER 32)
        message(FATAL_ERROR "flight_add_program: '${program}' is no program name: up to 32 small "
            "letters and digits, a letter first (a command, a page and a shared link name it)")
    endif()
    get_property(defined GLOBAL PROPERTY FLIGHT_PROGRAMS)
    if(program IN_LIST defined)
        message(FATAL_ERROR "flight_add_program: ${program} is defined twice")
    endif()
    foreach(field ${FLIGHT_PROGRAM_FIELDS})
        if(NOT DEFINED arg_${field})
            message(FATAL_ERROR "flight_add_program(${program}): give its ${field}")
        endif()
        set_property(GLOBAL PROPERTY FLIGHT_PROGRAM_${program}_${field} "${arg_${field}}")
    endforeach()
    string(LENGTH "${arg_DOS_FILE}" length)
    if(NOT arg_DOS_FILE MATCHES "^[A-Z][A-Z0-9]*\\.COM$" OR length GREATER 12)
        message(FATAL_ERROR "flight_add_program(${program}): DOS_FILE '${arg_DOS_FILE}' is no "
            "DOS program's name: up to 8 capital letters and digits, then .COM")
    endif()
    set_property(GLOBAL APPEND PROPERTY FLIGHT_PROGRAMS ${program})
endfunction()

# flight_program_names(VAR): the programs' names, in the order of their definitions.
function(flight_program_names var)
    get_property(programs GLOBAL PROPERTY FLIGHT_PROGRAMS)
    set(${var} ${programs} PARENT_SCOPE)
endfunction()

# flight_program_property(VAR PROGRAM FIELD): one field of a program's definition.
function(flight_program_property var program field)
    get_property(value GLOBAL PROPERTY FLIGHT_PROGRAM_${program}_${field})
    set(${var} "${value}" PARENT_SCOPE)
endfunction()

# flight_join_words(VAR LAST item...): the items as a sentence names them, "a, b LAST c".
function(flight_join_words var last)
    set(items ${ARGN})
    list(POP_BACK items final)
    if(items)
        list(JOIN items ", " text)
        set(text "${text} ${last} ${final}")
    else()
        set(text "${final}")
    endif()
    set(${var} "${text}" PARENT_SCOPE)
endfunction()

# The scripts that run before any build take the names from the lines of FILE that start with
# "flight_add_program(NAME": those lines must name the programs that were defined, in order.
function(flight_check_program_lines file)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${file})
    file(STRINGS ${file} lines REGEX "^flight_add_program\\(")
    list(TRANSFORM lines REPLACE "^flight_add_program\\(([a-z0-9]+)[ )].*$" "\\1")
    flight_program_names(programs)
    if(NOT lines STREQUAL programs)
        message(FATAL_ERROR "${file}: start each flight_add_program() call on a line of its "
            "own with the program's name (the scripts read the names there): the lines read "
            "'${lines}', the programs are '${programs}'")
    endif()
endfunction()

# flight_quoted_string(VAR text): the text in double quotes, as JSON and C++ both read it.
function(flight_quoted_string var text)
    string(REPLACE "\\" "\\\\" text "${text}")
    string(REPLACE "\"" "\\\"" text "${text}")
    set(${var} "\"${text}\"" PARENT_SCOPE)
endfunction()

# Writes programs.json and scenes/program_list.h, each only where its text changed, and gives
# the header to the flight_program_list library.
function(flight_write_program_list)
    flight_program_names(programs)
    set(entries)
    set(includes)
    set(infos)
    set(visits)
    set(scene_types)
    set(index 0)
    foreach(program ${programs})
        flight_program_property(scene ${program} SCENE)
        flight_program_property(dos_file ${program} DOS_FILE)
        set(fields "\"name\": \"${program}\"")
        # Each field under its JSON key.
        foreach(pair title:TITLE dosFile:DOS_FILE summary:SUMMARY description:DESCRIPTION
                picture:PICTURE)
            string(REPLACE ":" ";" pair ${pair})
            list(GET pair 0 key)
            list(GET pair 1 field)
            flight_program_property(value ${program} ${field})
            flight_quoted_string(value "${value}")
            string(APPEND fields ", \"${key}\": ${value}")
        endforeach()
        # Strings, not lists: a text may hold a semicolon.
        if(entries)
            string(APPEND entries ",\n")
        endif()
        string(APPEND entries "  {${fields}}")
        string(APPEND includes "#include \"scenes/${program}/${program}_scene.h\"\n")
        string(APPEND infos "    {\"${program}\", \"${dos_file}\"},\n")
        list(APPEND visits "visit.template operator()<${scene}>(programList[${index}])")
        list(APPEND scene_types ${scene})
        math(EXPR index "${index} + 1")
    endforeach()

    file(CONFIGURE OUTPUT ${PROJECT_BINARY_DIR}/programs.json CONTENT "[\n${entries}\n]\n" @ONLY)

    flight_join_words(choices or ${programs})
    flight_quoted_string(choices "${choices}")
    list(JOIN visits " &&\n           " visits)
    list(JOIN scene_types ", " scene_types)
    list(LENGTH programs count)
    set(folder ${PROJECT_BINARY_DIR}/generated/program_list)
    file(CONFIGURE OUTPUT ${folder}/scenes/program_list.h CONTENT [[
// The programs, in the order of their definitions (scenes/programs.cmake): made by the build.
#pragma once

#include <cstddef>

${includes}
struct ProgramInfo {
    const char* name;     // the command, its page and its scene in the flight recorder
    const char* dosFile;  // the DOS program, 8.3
};

inline constexpr std::size_t programCount = ${count};
inline constexpr ProgramInfo programList[programCount] = {
${infos}};

// The names as a message offers them, "a, b or c"; a literal, for texts made at compile time.
#define FLIGHT_PROGRAM_CHOICES ${choices}

// The scene profiles, in the same order, with any More after them, as the arguments of List:
// ProgramScenes<std::tuple> is std::tuple<the first program's profile, ...>.
template <template <typename...> class List, typename... More>
using ProgramScenes = List<${scene_types}, More...>;

// Calls visit.template operator()<Scene>(program) for each program in order, until one returns
// false; true where none did.
template <typename Visit>
constexpr bool forEachProgram(Visit&& visit) {
    return ${visits};
}
]])
    add_library(flight_program_list INTERFACE)
    target_include_directories(flight_program_list INTERFACE ${folder})
    target_link_libraries(flight_program_list INTERFACE flight_scenes)
endfunction()

include(${CMAKE_CURRENT_LIST_DIR}/programs.cmake)
flight_check_program_lines(${CMAKE_CURRENT_LIST_DIR}/programs.cmake)
flight_write_program_list()
