#!/usr/bin/env bash
# Sets up, builds and runs every test: the optimised build, then the same tests under
# AddressSanitizer and UndefinedBehaviorSanitizer, then the parsers' fuzz targets, then the
# Debian package built and checked. Builds and
# tests use all the machine's cores unless CMAKE_BUILD_PARALLEL_LEVEL and CTEST_PARALLEL_LEVEL
# say otherwise.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
export CTEST_PARALLEL_LEVEL=${CTEST_PARALLEL_LEVEL:-$(nproc)}
# The end-to-end tests of the other presets' builds fail here rather than skip: they are built.
export FLIGHT_REQUIRE_BUILDS=1
# The browser pages (platform/web) as a site; the release tests check it in Chromium.
scripts/configure.sh web
cmake --build --preset web
# The DOS programs first: the release preset's end-to-end tests run them in DOSBox.
scripts/configure.sh dos
cmake --build --preset dos
for preset in release sanitize; do
    scripts/configure.sh "$preset"
    cmake --build --preset "$preset"
    ctest --preset "$preset"
done

# --- Windows: the programs and the flight recorder cross-built for Windows and tested under Wine
# against the release build's recorder, then the zip and the installer (scripts/test-windows.sh).
scripts/test-windows.sh

# The parsers of outside input under libFuzzer, 20 s each from their seed corpora.
cmake --preset fuzz
cmake --build --preset fuzz
ctest --preset fuzz
# The Debian package: built from the presets above and checked (contents, lintian, menu entries).
ctest --preset package
