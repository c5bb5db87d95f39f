#!/usr/bin/env bash
# Sets up, builds and runs one program: scripts/run.sh checkerfly|plasmafly|mazewalk
# With only the program's name, the desktop program opens its window. With flightcap options
# after the name, or where no display can be reached, the program flies headless in the flight
# recorder instead (by default 100 passes, printing the SHA-256 of each frame).
set -euo pipefail
cd "$(dirname "$0")/.."
program=${1:-}
case "$program" in
    checkerfly|plasmafly|mazewalk) shift ;;
    *) echo "usage: scripts/run.sh checkerfly|plasmafly|mazewalk [flightcap options]" >&2; exit 2 ;;
esac
scripts/setup.sh
scripts/configure.sh release >/dev/null
if [ "$#" -eq 0 ]; then
    if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
        cmake --build --preset release --target "$program" >/dev/null
        exec build/release/scenes/"$program"
    fi
    echo "run.sh: no display to open a window on (DISPLAY and WAYLAND_DISPLAY are unset);" \
        "flying $program headless in the flight recorder instead" >&2
    set -- --frames 100 --hash
fi
cmake --build --preset release --target flightcap >/dev/null
exec build/release/tools/flightcap/flightcap "$program" "$@"
