# Include folders that hold only what a target owns. Every header is included by its path in the
# repository ("engine/camera.h", "platform/platform.h"), but the repository root itself is on no
# target's include path: each target gets a folder in the build tree with links to just its own
# files, so a header outside what a target links cannot be found at all.
include_guard(GLOBAL)

get_filename_component(FLIGHT_REPOSITORY_ROOT ${CMAKE_CURRENT_LIST_DIR}/.. ABSOLUTE)

# flight_header_folder(VAR path...): a folder that holds each path (a file or a folder of the
# repository) under its repository name; VAR names it. The same paths give the same folder.
function(flight_header_folder var)
    string(MAKE_C_IDENTIFIER "${ARGN}" name)
    set(folder ${CMAKE_BINARY_DIR}/include/${name})
    foreach(path ${ARGN})
        get_filename_component(parent ${folder}/${path} DIRECTORY)
        file(MAKE_DIRECTORY ${parent})
        file(CREATE_LINK ${FLIGHT_REPOSITORY_ROOT}/${path} ${folder}/${path} SYMBOLIC)
    endforeach()
    set(${var} ${folder} PARENT_SCOPE)
endfunction()

# flight_target_headers(TARGET SCOPE path...): the target's include folder holds these paths.
function(flight_target_headers target scope)
    flight_header_folder(folder ${ARGN})
    target_include_directories(${target} ${scope} ${folder})
endfunction()
