# flight_help_text(TARGET SOURCE NAME): TARGET compiles with a header made from the scdoc SOURCE
# by help_text.cmake, the --help text of the manual page that includes the same SOURCE, as the
# std::string_view NAME. The header is named by SOURCE's path in the tree with "_text.h" for
# ".scd": platform/desktop/program_help.scd gives "platform/desktop/program_help_text.h".
function(flight_help_text target source name)
    cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR} NORMALIZE)
    cmake_path(RELATIVE_PATH source BASE_DIRECTORY ${PROJECT_SOURCE_DIR}
        OUTPUT_VARIABLE relative)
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
