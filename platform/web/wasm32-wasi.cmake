# Cross-compiles for the browser: clang 14 targeting wasm32-wasi, with Debian's wasi-libc and
# libc++ for WebAssembly as the C and C++ libraries (their <cstdint> and <cmath>, and sin inside
# the module), linked by wasm-ld. The programs import nothing from WASI: every contact with the
# page goes through the functions of platform/web/page_imports.h.
set(CMAKE_SYSTEM_NAME Generic)
set(CMAKE_SYSTEM_PROCESSOR wasm32)

find_program(FLIGHT_WASM_CLANGXX NAMES clang++-14 clang++ REQUIRED)
set(CMAKE_CXX_COMPILER ${FLIGHT_WASM_CLANGXX})
set(CMAKE_CXX_COMPILER_TARGET wasm32-wasi)

# Static libraries of WebAssembly objects need LLVM's archiver: GNU ar writes them without the
# symbol index that wasm-ld reads. Both tools come with Debian's llvm-14; without them the
# configure step stops here rather than the link failing later.
foreach(tool ar ranlib)
    string(TOUPPER ${tool} variable)
    find_program(FLIGHT_WASM_${variable} NAMES llvm-${tool}-14 llvm-${tool})
    if(NOT FLIGHT_WASM_${variable})
        message(FATAL_ERROR "The web build needs llvm-${tool}-14 (or llvm-${tool}) for "
            "WebAssembly archives: install the Debian package llvm-14")
    endif()
    set(CMAKE_${variable} ${FLIGHT_WASM_${variable}} CACHE FILEPATH "LLVM's ${tool}" FORCE)
endforeach()

# No exceptions and no run-time type information: nothing needs them, and the C++ library's
# support for them would pull in its stdio error reporting and with it file imports from WASI
# that no page provides. Static locals need no locking on the page's single thread.
set(CMAKE_CXX_FLAGS_INIT "-fno-exceptions -fno-rtti -fno-threadsafe-statics")

