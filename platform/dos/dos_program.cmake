# The start-up stub and runtime of every DOS program, and the rule that links one: an ELF image
# through com.ld, cut to a flat .COM file. For builds with toolchain.cmake only.
add_library(flight_platform_dos STATIC ${CMAKE_CURRENT_LIST_DIR}/start.cpp
    ${CMAKE_CURRENT_LIST_DIR}/runtime.cpp ${CMAKE_CURRENT_LIST_DIR}/dos_platform.cpp)
include(${CMAKE_CURRENT_LIST_DIR}/../interface.cmake)
flight_target_headers(flight_platform_dos PUBLIC platform/dos)
target_link_libraries(flight_platform_dos PUBLIC flight_platform_interface)
if(TARGET flight_warnings)
    target_link_libraries(flight_platform_dos PRIVATE flight_warnings)
endif()

set(FLIGHT_DOS_LINKER_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/com.ld CACHE INTERNAL "")
set(FLIGHT_DOS_CHECK_COM ${CMAKE_CURRENT_LIST_DIR}/check_com.cmake CACHE INTERNAL "")

# add_dos_program(TARGET FILE.COM source...): a DOS program named FILE.COM (8.3) beside its
# linked image (by default in the build folder of the caller), linked with the start-up stub and
# the runtime. The link fails if the program does not fit its segment (see com.ld).
function(add_dos_program target com_name)
    add_executable(${target} ${ARGN})
    set_target_properties(${target} PROPERTIES SUFFIX ".elf"
        LINK_DEPENDS ${FLIGHT_DOS_LINKER_SCRIPT})
    target_link_options(${target} PRIVATE -T ${FLIGHT_DOS_LINKER_SCRIPT})
    # The stub and runtime come whole: nothing in the program refers to the entry point.
    target_link_libraries(${target} PRIVATE -whole-archive flight_platform_dos -no-whole-archive)
    if(TARGET flight_warnings)
        target_link_libraries(${target} PRIVATE flight_warnings)
    endif()
    # The script checks the sections it places; check_com.cmake catches anything the linker
    # placed on its own past the stack.
    set(com $<TARGET_FILE_DIR:${target}>/${com_name})
    add_custom_command(TARGET ${target} POST_BUILD
        COMMAND ${FLIGHT_DOS_OBJCOPY} -O binary $<TARGET_FILE:${target}> ${com}
        COMMAND ${CMAKE_COMMAND} -DCOM=${com} -P ${FLIGHT_DOS_CHECK_COM}
        COMMENT "Cutting ${com_name}")
endfunction()
