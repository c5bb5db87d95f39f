# The site's two folders, as the scripts' imports show them: flight sharing (platform/web/sharing)
# may import the platform's host scripts (platform/web/host), and a host script imports no
# sharing script, statically or through import(). The site serves both folders' files side by
# side, so an import names a file by itself, and the file's folder says which side it is on.
#
#   cmake -DROOT=<repository> -P import_boundaries.cmake
#
# Prints each import that crosses the boundary and fails with their number.
cmake_minimum_required(VERSION 3.25)

set(crossings 0)
set(host ${ROOT}/platform/web/host)
set(sharing ${ROOT}/platform/web/sharing)

file(GLOB host_files ${host}/*.js)
foreach(file IN LISTS host_files)
    file(READ ${file} text)
    # import ... from "X", import "X" and import("X"), an import statement over several lines too.
    string(REGEX MATCHALL "(from|import)[ \t\r\n]*\\(?[ \t\r\n]*\"[^\"]+\"" imports "${text}")
    foreach(import IN LISTS imports)
        string(REGEX REPLACE ".*\"([^\"]+)\"" "\\1" imported "${import}")
        get_filename_component(name ${imported} NAME)
        if(EXISTS ${sharing}/${name})
            file(RELATIVE_PATH shown ${ROOT} ${file})
            message("${shown} imports ${imported}: the host scripts never use flight sharing's")
            math(EXPR crossings "${crossings} + 1")
        endif()
    endforeach()
endforeach()

if(crossings GREATER 0)
    message(FATAL_ERROR "${crossings} imports cross a boundary")
endif()
message("No import crosses a boundary")
