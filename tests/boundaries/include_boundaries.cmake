# The layering, as the includes show it: the engine includes its own headers, the platform
# interface (platform/platform.h) and the standard library, nothing else; a platform's folder
# includes no other platform's files, and the interface no platform's. The desktops' shared
# folder (platform/desktop) is the one exception: the Linux and Windows desktops include it.
#
#   cmake -DROOT=<repository> -P include_boundaries.cmake
#
# Prints each include that crosses a boundary and fails with their number.
cmake_minimum_required(VERSION 3.25)

set(crossings 0)

# The includes of one file as "file: include" lines, angle or quoted form kept.
function(includes_of file out)
    file(STRINGS ${file} lines REGEX "^[ \t]*#[ \t]*include")
    set(found)
    foreach(line IN LISTS lines)
        if(line MATCHES "#[ \t]*include[ \t]*([<\"][^>\"]*[>\"])")
            list(APPEND found "${CMAKE_MATCH_1}")
        endif()
    endforeach()
    set(${out} "${found}" PARENT_SCOPE)
endfunction()

macro(report file include why)
    file(RELATIVE_PATH shown ${ROOT} ${file})
    message("${shown} includes ${include}: ${why}")
    math(EXPR crossings "${crossings} + 1")
endmacro()

# The engine: its own files, the interface, standard headers (no folder, no extension) and the
# compiler's intrinsics headers.
file(GLOB_RECURSE engine_files ${ROOT}/engine/*.h ${ROOT}/engine/*.cpp)
foreach(file IN LISTS engine_files)
    includes_of(${file} includes)
    foreach(include IN LISTS includes)
        if(include MATCHES "^\"(engine/[^\"]+|platform/platform\\.h)\"$"
           OR include MATCHES "^<[a-z_]+>$" OR include MATCHES "^<[a-z0-9]*intrin\\.h>$")
            continue()
        endif()
        report(${file} ${include} "the engine sees only itself and platform/platform.h")
    endforeach()
endforeach()

# Each platform folder, and the interface beside them: no other platform's files. The desktop
# folder is no platform: it holds what the desktop platforms share (sdl, windows), with no
# window system in it, and includes no platform's files itself.
set(desktop_platforms sdl windows)
file(GLOB_RECURSE platform_files ${ROOT}/platform/*.h ${ROOT}/platform/*.cpp)
foreach(file IN LISTS platform_files)
    file(RELATIVE_PATH path ${ROOT}/platform ${file})
    set(own "")
    if(path MATCHES "^([^/]+)/")
        set(own ${CMAKE_MATCH_1})
    endif()
    includes_of(${file} includes)
    foreach(include IN LISTS includes)
        if(include MATCHES "^\"platform/([^/\"]+)/" AND NOT CMAKE_MATCH_1 STREQUAL own)
            if(CMAKE_MATCH_1 STREQUAL "desktop" AND own IN_LIST desktop_platforms)
                continue()
            endif()
            report(${file} ${include} "one platform never uses another's files")
        endif()
    endforeach()
endforeach()

if(crossings GREATER 0)
    message(FATAL_ERROR "${crossings} includes cross a boundary")
endif()
message("No include crosses a boundary")
