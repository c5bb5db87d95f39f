#!/usr/bin/env bash
# Sets up and builds the Debian packages in build/package/ (the package preset, for /usr):
# flight-demos_VERSION_ARCH.deb, the desktop programs with the web site and the DOS programs
# that the web and dos presets build, menu entries, icons, metainfo and manual pages; and
# flightcap_VERSION_ARCH.deb, the flight recorder. Prints the packages' paths, one a line, last.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh run web dos package windows
for preset in web dos; do
    scripts/configure.sh "$preset" >/dev/null
    cmake --build --preset "$preset" >/dev/null
done
# The compiler and linker flags that Debian builds its own packages with (hardening included).
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
scripts/configure.sh package \
    -DCMAKE_CXX_FLAGS="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)" \
    -DCMAKE_EXE_LINKER_FLAGS="$(dpkg-buildflags --get LDFLAGS)" >/dev/null
cmake --build --preset package >/dev/null
rm -f build/package/*.deb
cpack --preset package >/dev/null
# The Windows downloads beside it: build/package/flight-demos-VERSION-win64.zip and
# flight-demos-VERSION-win64-setup.exe, from the windows preset (scripts/package-windows.sh).
scripts/package-windows.sh >/dev/null
ls build/package/*.deb
