#!/usr/bin/env bash
# Starts each installed program from its menu entry, as a desktop's menu does (gio launch), in a
# private Xvfb server; checks that its window opens and that holding Esc ends the program.
# Needs the package installed with xvfb, xdotool and libglib2.0-bin (fresh_install_check.sh).
set -euo pipefail
# The server chooses a free display and writes its number to the file named by -displayfd.
numbers=$(mktemp)
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$numbers" \
    >/tmp/start_from_menu.xvfb.log 2>&1 &
xvfb=$!
trap 'kill "$xvfb" 2>/dev/null; rm -f "$numbers"' EXIT
for _ in $(seq 100); do
    [ -s "$numbers" ] && break
    kill -0 "$xvfb" 2>/dev/null || break
    sleep 0.1
done
if [ ! -s "$numbers" ]; then
    echo "FAIL: Xvfb did not start (/tmp/start_from_menu.xvfb.log)"
    exit 1
fi
DISPLAY=":$(head -n 1 "$numbers")"
export DISPLAY

failures=0
for entry in /usr/share/applications/*.flight.*.desktop; do
    command=$(sed -n 's/^Exec=//p' "$entry")
    program=$(basename "$command")
    gio launch "$entry"
    if ! window=$(timeout 20 xdotool search --sync --onlyvisible --name "^$program\$" | head -n 1); then
        echo "FAIL $program: no window from $entry"
        failures=$((failures + 1))
        continue
    fi
    pid=$(xdotool getwindowpid "$window")
    geometry=$(xdotool getwindowgeometry "$window" | sed -n 's/^ *Geometry: //p')
    echo "$program: started from $(basename "$entry") (Exec=$command), window $geometry, process $pid"
    xdotool windowfocus --sync "$window"
    # Held over several frames: the program reads the keyboard once a frame.
    xdotool keydown Escape
    sleep 0.5
    xdotool keyup Escape
    for _ in $(seq 100); do
        [ -e "/proc/$pid" ] || break
        sleep 0.1
    done
    if [ -e "/proc/$pid" ]; then
        echo "FAIL $program: still running after Esc"
        kill "$pid"
        failures=$((failures + 1))
    else
        echo "$program: ended by Esc"
    fi
done
[ "$failures" -eq 0 ]
