# Cross-build for DOS on a 386 or later: 16-bit real-mode code from the host's own g++ (-m16 makes
# 32-bit code with operand-size prefixes that runs in real mode), linked by ld.lld into an ELF
# image placed at 100h and cut to a flat .COM file by objcopy. Nothing of a C library is linked:
# platform/dos supplies the few functions the compiler calls on its own.
set(CMAKE_SYSTEM_NAME Generic)
set(CMAKE_SYSTEM_PROCESSOR i386)

find_program(FLIGHT_DOS_CXX NAMES g++-12 g++ REQUIRED)
find_program(FLIGHT_DOS_LINKER NAMES ld.lld REQUIRED)
find_program(FLIGHT_DOS_OBJCOPY NAMES objcopy REQUIRED)
set(CMAKE_CXX_COMPILER ${FLIGHT_DOS_CXX})

# The compiler cannot link a test program on its own: check it by building a library.
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)

# -fno-tree-loop-distribute-patterns keeps g++ from turning our own memset and memcpy into calls
# to themselves. No thread-safe statics, unwind tables or RTTI: nothing here could use them.
set(CMAKE_CXX_FLAGS_INIT
    "-m16 -march=i386 -Os -ffreestanding -fno-exceptions -fno-rtti -nostdlib -fno-pic -mno-sse \
-mno-mmx -fno-tree-loop-distribute-patterns -fno-threadsafe-statics -fno-asynchronous-unwind-tables \
-fno-stack-protector -ffunction-sections -fdata-sections -DFLIGHT_REAL_MODE_ROWS=1 \
-DFLIGHT_NO_MATHS_UNIT=1 -mno-80387")

# Every link goes through the linker script that add_dos_program passes in the link flags.
set(CMAKE_CXX_LINK_EXECUTABLE "${FLIGHT_DOS_LINKER} -m elf_i386 --gc-sections <LINK_FLAGS>")
string(APPEND CMAKE_CXX_LINK_EXECUTABLE " <OBJECTS> -o <TARGET> <LINK_LIBRARIES>")

set(FLIGHT_DOS ON CACHE BOOL "Build the DOS programs instead of the host build" FORCE)
