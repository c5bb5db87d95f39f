# The Debian package: one .deb of everything `cmake --install` puts under /usr. Its run-time
# dependencies are read from the programs' shared libraries by dpkg-shlibdeps.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ${FLIGHT_PACKAGE_NAME})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT ${FLIGHT_PACKAGE_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "mouse-steered flights over endless textured floors, and their recorder")
# Lines of at most 80 columns, as dpkg shows them.
string(CONCAT CPACK_PACKAGE_DESCRIPTION
    "Three small real-time graphics programs, each a mouse-steered camera flying\n"
    "over an endless textured floor and under a textured ceiling, drawn in\n"
    "perspective in a 320 x 200, 256-colour screen:\n"
    " - checkerfly: a noisy checkerboard floor and a sine-wave ceiling;\n"
    " - plasmafly: a soft sine swell under interfering waves;\n"
    " - mazewalk: chequered paths with walls that bounce you back.\n"
    "The flight recorder flightcap flies the same scenes headless and writes their\n"
    "frames as hashes, raw data, PNG pictures or animated GIFs. The package also\n"
    "carries the three programs as web pages (WebAssembly) and as DOS programs.")
set(CPACK_PACKAGING_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
