# flight_help_text(TARGET SOURCE NAME): TARGET compiles with a header made from the scdoc SOURCE
# by help_text.cmake, the --help text of the manual page that includes the same SOURCE, as the
# std::string_view NAME. The header is named by SOURCE's path in the tree with "_text.h" for
# ".scd": platform/desktop/program_help.scd gives "platform/desktop/program_help_text.h".
function(flight_help_text target source name)
    cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR} NORMALIZE)
    # A source the build made (flight_flightcap_help_source) is named by its path in the build.
    cmake_path(IS_PREFIX PROJECT_BINARY_DIR ${source} NORMALIZE made)
    if(made)
        cmake_path(RELATIVE_PATH source BASE_DIRECTORY ${PROJECT_BINARY_DIR}
            OUTPUT_VARIABLE relative)
    else()
        cmake_path(RELATIVE_PATH source BASE_DIRECTORY ${PROJECT_SOURCE_DIR}
            OUTPUT_VARIABLE relative)
    endif()
    string(REGEX REPLACE "\\.scd$" "_text.h" relative ${relative})
    set(generated ${CMAKE_CURRENT_BINARY_DIR}/generated)
    set(header ${generated}/${relative})
    set(script ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/help_text.cmake)
    add_custom_command(OUTPUT ${header}
        COMMAND ${CMAKE_COMMAND} -DSOURCE=${source} -DHEADER=${header} -DNAME=${name}
            -P ${script}
        DEPENDS ${source} ${script}
        VERBATIM)
    target_sources(${target} PRIVATE ${header})
    target_include_directories(${target} PRIVATE ${generated})
endfunction()

# flight_flightcap_help_source(VAR): the flight recorder's help text (tools/flightcap/command/
# flightcap_help.scd.in) with the program list filled in, made in the build as
# tools/flightcap/command/flightcap_help.scd; VAR is its path. --help and the manual page both
# read it.
function(flight_flightcap_help_source var)
    flight_program_names(programs)
    set(pages ${programs})
    list(TRANSFORM pages REPLACE "(.+)" "*\\1*(6)")
    flight_join_words(PROGRAM_PAGES and ${pages})
    set(scenes ${programs})
    list(TRANSFORM scenes REPLACE "(.+)" "*\\1*")
    flight_join_words(SCENE_CHOICES or ${scenes})
    set(made ${PROJECT_BINARY_DIR}/tools/flightcap/command/flightcap_help.scd)
    configure_file(${PROJECT_SOURCE_DIR}/tools/flightcap/command/flightcap_help.scd.in ${made}
        @ONLY)
    set(${var} ${made} PARENT_SCOPE)
endfunction()
