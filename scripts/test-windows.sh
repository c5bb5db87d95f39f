#!/usr/bin/env bash
# The Windows stage: the windows preset cross-built with MinGW-w64, its suites and end-to-end
# tests under Wine (and Xvfb), compared with the native flight recorder of the release preset
# (built here where missing), and the Windows downloads installed and uninstalled under Wine.
# Both test runs run and report; the stage fails where either failed.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ ! -x build/release/tools/flightcap/flightcap ] || [ ! -x build/release/tests/close_request ]; then
    scripts/configure.sh release >/dev/null
    cmake --build --preset release --target flightcap close_request >/dev/null
fi
# Configures and builds the windows preset too.
scripts/package-windows.sh >/dev/null
# The pace test measures time: after the others, alone.
export FLIGHT_REQUIRE_BUILDS=1
status=0
ctest --preset windows --label-exclude timing || status=1
ctest --preset windows --label-regex timing --parallel 1 || status=1
exit $status
