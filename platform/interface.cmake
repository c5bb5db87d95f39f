# The display and input interface: platform/platform.h, and host_platform.h, which every platform
# build that makes programs defines. Included by platform/CMakeLists.txt and by the DOS link rule,
# which is also used on its own.
include_guard(GLOBAL)
include(${CMAKE_CURRENT_LIST_DIR}/../cmake/header_folders.cmake)

add_library(flight_platform_interface INTERFACE)
flight_target_headers(flight_platform_interface INTERFACE platform/platform.h
    platform/host_platform.h)
