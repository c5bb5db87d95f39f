# Cross-build for 64-bit Windows with Debian's MinGW-w64 (g++-mingw-w64-x86-64-posix), the
# programs linked -static so they need only the DLLs every Windows has. CTest runs what it builds
# under Wine (Debian's wine64), in a Wine prefix of the build tree's own, quietly.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

find_program(FLIGHT_MINGW_CXX NAMES x86_64-w64-mingw32-g++-posix REQUIRED)
find_program(FLIGHT_MINGW_CC NAMES x86_64-w64-mingw32-gcc-posix REQUIRED)
find_program(FLIGHT_MINGW_WINDRES NAMES x86_64-w64-mingw32-windres REQUIRED)
set(CMAKE_CXX_COMPILER ${FLIGHT_MINGW_CXX})
# GoogleTest's own project enables C as well.
set(CMAKE_C_COMPILER ${FLIGHT_MINGW_CC})
set(CMAKE_RC_COMPILER ${FLIGHT_MINGW_WINDRES})

set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Without -static an .exe needs MinGW's libgcc_s_seh-1.dll and libstdc++-6.dll beside it.
set(CMAKE_EXE_LINKER_FLAGS_INIT -static)
# Stripped: the symbols would triple the size of what a user downloads.
set(CMAKE_EXE_LINKER_FLAGS_RELEASE_INIT -s)

# Debian's wine64 puts its loader outside the PATH.
find_program(FLIGHT_WINE NAMES wine64 wine PATHS /usr/lib/wine NO_DEFAULT_PATH)
find_program(FLIGHT_WINE NAMES wine64 wine)
if(NOT FLIGHT_WINE)
    message(FATAL_ERROR "Wine not found: install Debian's wine64 (scripts/setup.sh)")
endif()
get_filename_component(wine_folder ${FLIGHT_WINE} DIRECTORY)
find_program(FLIGHT_WINESERVER NAMES wineserver PATHS ${wine_folder} NO_DEFAULT_PATH)
find_program(FLIGHT_WINESERVER NAMES wineserver)
set(FLIGHT_WINEPREFIX ${CMAKE_BINARY_DIR}/wine-prefix)
# No Mono or Gecko: nothing here needs them, and a new prefix would offer to download them.
set(FLIGHT_WINE_ENVIRONMENT WINEDEBUG=-all WINEDLLOVERRIDES=mscoree,mshtml=)
set(CMAKE_CROSSCOMPILING_EMULATOR
    /usr/bin/env WINEPREFIX=${FLIGHT_WINEPREFIX} ${FLIGHT_WINE_ENVIRONMENT} ${FLIGHT_WINE})
