# The layering, as the includes show it: the engine includes its own headers, the platform
# interface (platform/platform.h) and the standard library, nothing else; a platform's folder
# includes no other platform's files, and the interface no platform's. The desktops' shared
# folder (platform/desktop) is the one exception: the Linux and Windows desktops include it.
# flightcap's rooms include one way: each only the rooms below it.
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
# compiler's intrinsics headers (x86's *intrin.h, WebAssembly's wasm_simd128.h).
file(GLOB_RECURSE engine_files ${ROOT}/engine/*.h ${ROOT}/engine/*.cpp)
foreach(file IN LISTS engine_files)
    includes_of(${file} includes)
    foreach(include IN LISTS includes)
        if(include MATCHES "^\"(engine/[^\"]+|platform/platform\\.h)\"$"
           OR include MATCHES "^<[a-z_]+>$" OR include MATCHES "^<[a-z0-9]*intrin\\.h>$"
           OR include STREQUAL "<wasm_simd128.h>")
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

# flightcap's rooms (tools/flightcap/ROOM/, with a system's own files in ROOM/windows/), from
# the top down, each with the rooms it uses: all of them below it, so the includes between rooms
# run one way. Every flightcap file is in a room; tools/flightcap/CMakeLists.txt links the rooms'
# libraries by the same lists.
set(flightcap_rooms command live video pictures hashes links flight input files messages)
set(flightcap_command_uses live video pictures hashes links flight input files messages)
set(flightcap_live_uses flight input files messages)
set(flightcap_video_uses pictures flight files messages)
set(flightcap_pictures_uses flight input files messages)
set(flightcap_hashes_uses flight files messages)
set(flightcap_links_uses flight messages)
set(flightcap_flight_uses)
set(flightcap_input_uses files messages)
set(flightcap_files_uses messages)
set(flightcap_messages_uses)
set(below ${flightcap_rooms})
foreach(room IN LISTS flightcap_rooms)
    list(REMOVE_ITEM below ${room})
    foreach(used IN LISTS flightcap_${room}_uses)
        if(NOT used IN_LIST below)
            message(FATAL_ERROR "flightcap's ${room} room is listed as using ${used}, "
                "which is not below it")
        endif()
    endforeach()
endforeach()
file(GLOB_RECURSE flightcap_files ${ROOT}/tools/flightcap/*.h ${ROOT}/tools/flightcap/*.cpp)
foreach(file IN LISTS flightcap_files)
    file(RELATIVE_PATH path ${ROOT}/tools/flightcap ${file})
    set(own "")
    if(path MATCHES "^([^/]+)/")
        set(own ${CMAKE_MATCH_1})
    endif()
    if(NOT own IN_LIST flightcap_rooms)
        file(RELATIVE_PATH shown ${ROOT} ${file})
        message("${shown} is in none of flightcap's rooms")
        math(EXPR crossings "${crossings} + 1")
        continue()
    endif()
    includes_of(${file} includes)
    foreach(include IN LISTS includes)
        if(include MATCHES "^\"tools/flightcap/([^/\"]+)/")
            set(room ${CMAKE_MATCH_1})
            if(NOT room STREQUAL own AND NOT room IN_LIST flightcap_${own}_uses)
                report(${file} ${include} "flightcap's ${own} room does not use its ${room} room")
            endif()
        elseif(include MATCHES "^\"tools/flightcap/")
            report(${file} ${include} "every flightcap header is in a room")
        endif()
    endforeach()
endforeach()

if(crossings GREATER 0)
    message(FATAL_ERROR "${crossings} includes cross a boundary")
endif()
message("No include crosses a boundary")
