# flightcap.exe: the recorder's portable pieces with Windows' own files (SHA-256 from CNG,
# staging and folders through the UTF-16 calls), --record and --play in the Win32 window.
add_executable(flightcap
    command/windows/main.cpp command/headless_run.cpp command/options.cpp
    command/pass_rate_check.cpp command/written_outputs.cpp
    files/output_cleanup.cpp
    files/windows/broken_pipe.cpp files/windows/cleanup_calls.cpp files/windows/folder_lock.cpp
    files/windows/hang_up.cpp files/windows/output_folder.cpp files/windows/staged_file.cpp
    flight/flight.cpp flight/progress_line.cpp
    hashes/windows/frame_hash.cpp hashes/hash_printer.cpp
    input/input_script.cpp input/shot_list.cpp
    live/playing_platform.cpp live/recording_platform.cpp
    messages/failed_call.cpp messages/shown_text.cpp messages/whole_number.cpp
    pictures/raw_writer.cpp
    video/windows/video_format.cpp)
# Its version information and the programs' manifest (its --record and --play window sharp on
# every monitor), no icon: the resource file of platform/windows.
set(FLIGHT_RC_NAME flightcap)
set(FLIGHT_RC_DESCRIPTION "The flight recorder of checkerfly, plasmafly and mazewalk")
set(FLIGHT_RC_MANIFEST ${PROJECT_SOURCE_DIR}/platform/windows/program.manifest)
set(FLIGHT_RC_ICON "")
configure_file(${PROJECT_SOURCE_DIR}/platform/windows/program.rc.in
    ${CMAKE_CURRENT_BINARY_DIR}/flightcap.rc @ONLY)
target_sources(flightcap PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/flightcap.rc)
flight_target_headers(flightcap PRIVATE tools/flightcap)
flight_flightcap_help_source(help_source)
flight_help_text(flightcap ${help_source} flightcapHelpText)
# A console program, started as wmain with the command line in UTF-16.
target_link_options(flightcap PRIVATE -municode)
target_link_libraries(flightcap PRIVATE flight_program_list flight_platform_scripted
    flight_platform_windows bcrypt flight_warnings)
target_compile_definitions(flightcap PRIVATE FLIGHT_VERSION="${PROJECT_VERSION}")
install(TARGETS flightcap DESTINATION .)
