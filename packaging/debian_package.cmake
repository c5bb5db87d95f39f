# The Debian packages, one for each install component, as Debian would split them: flight-demos
# (the programs, which need no FFmpeg) and flightcap (the flight recorder, with FFmpeg's
# libraries). The run-time dependencies of each are read from its own binaries by
# dpkg-shlibdeps. A package more: a component in FLIGHT_PACKAGE_COMPONENTS (packaging/
# CMakeLists.txt) and its lines here.
set(CPACK_GENERATOR DEB)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL ${FLIGHT_PACKAGE_COMPONENTS})
set(CPACK_PACKAGE_NAME ${FLIGHT_PACKAGE_NAME})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT ${FLIGHT_PACKAGE_MAINTAINER})
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGING_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_DEBIAN_PACKAGE_SOURCE ${FLIGHT_PACKAGE_NAME})

# The programs. Description lines of at most 80 columns, as dpkg shows them.
set(CPACK_DEBIAN_PROGRAMS_PACKAGE_NAME ${FLIGHT_PACKAGE_programs_NAME})
set(CPACK_DEBIAN_PROGRAMS_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PROGRAMS_PACKAGE_SUGGESTS ${FLIGHT_PACKAGE_flightcap_NAME})
set(CPACK_COMPONENT_PROGRAMS_DESCRIPTION
    "mouse-steered flights over endless textured floors")
string(CONCAT CPACK_DEBIAN_PROGRAMS_DESCRIPTION
    "mouse-steered flights over endless textured floors\n"
    "Three small real-time graphics programs, each a mouse-steered camera flying\n"
    "over an endless textured floor and under a textured ceiling, drawn in\n"
    "perspective in a 320 x 200, 256-colour screen:\n"
    " - checkerfly: a noisy checkerboard floor and a sine-wave ceiling;\n"
    " - plasmafly: a soft sine swell under interfering waves;\n"
    " - mazewalk: chequered paths with walls that bounce you back.\n"
    "F12 saves the frame on the screen as a PNG picture. The package also carries\n"
    "the three programs as web pages (WebAssembly) and as DOS programs. Flights\n"
    "are recorded, replayed and made into pictures and videos by flightcap.")

# The flight recorder.
set(CPACK_DEBIAN_FLIGHTCAP_PACKAGE_NAME ${FLIGHT_PACKAGE_flightcap_NAME})
set(CPACK_DEBIAN_FLIGHTCAP_PACKAGE_SECTION graphics)
flight_join_words(program_names and ${programs})
set(CPACK_COMPONENT_FLIGHTCAP_DESCRIPTION "flight recorder of ${program_names}")
string(CONCAT CPACK_DEBIAN_FLIGHTCAP_DESCRIPTION
    "flight recorder of ${program_names}\n"
    "flightcap flies the scenes of the three flight programs (package\n"
    "flight-demos) headless, exactly as the programs fly them, and writes their\n"
    "frames as hashes, raw data, PNG pictures, animated GIFs or videos (MP4 with\n"
    "H.264, WebM with VP9, lossless Matroska with FFV1). It records a flight\n"
    "flown in the program's window as an input script, replays one there, and\n"
    "makes of a script a link that replays the flight in a web browser.")
include(CPack)
