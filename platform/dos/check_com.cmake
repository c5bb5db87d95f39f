# cmake -DCOM=FILE -P check_com.cmake: fails, and removes FILE, if the .COM file is larger than
# DOS loads: 64 KiB less the 256-byte program segment prefix.
file(SIZE ${COM} size)
if(size GREATER 65280)
    file(REMOVE ${COM})
    message(FATAL_ERROR "${COM}: ${size} bytes, more than the 65,280 a .COM file can hold")
endif()
