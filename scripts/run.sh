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
        # The program's messages pass through as they come and are kept: one saying that no
        # display could be reached (a DISPLAY naming no server) sends the flight headless too.
        # Ctrl+C is the program's to handle (it ends as Esc does), not the copier's.
        errors=$(mktemp)
        trap 'rm -f "$errors"' EXIT
        status=0
        { build/release/scenes/"$program" 2>&1 >&3 3>&- |
            (trap '' INT TERM; exec tee "$errors" >&2); } 3>&1 || status=${PIPESTATUS[0]}
        if [ "$status" -ne 1 ] || ! grep -q "cannot reach a display" "$errors"; then
            exit "$status"
        fi
        echo "run.sh: flying $program headless in the flight recorder instead" >&2
    else
        echo "run.sh: no display to open a window on (DISPLAY and WAYLAND_DISPLAY are unset);" \
            "flying $program headless in the flight recorder instead" >&2
    fi
    set -- --frames 100 --hash
fi
cmake --build --preset release --target flightcap >/dev/null
exec build/release/tools/flightcap/flightcap "$program" "$@"
