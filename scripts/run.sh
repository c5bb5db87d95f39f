#!/usr/bin/env bash
# Sets up, builds and runs one command; every argument after its name is the command's own:
#   scripts/run.sh PROGRAM [OPTION...]       the desktop program (scenes/programs.cmake names them)
#   scripts/run.sh flightcap [ARGUMENT...]   the flight recorder
# (scripts/run.sh checkerfly --help lists a program's options, scripts/run.sh flightcap --help
# the recorder's.) Installs only the Debian packages of the "run" group (scripts/setup.sh run)
# and builds in build/run. Where the program finds no display to open its window on, the flight
# recorder flies it headless instead and writes a picture and a short GIF of the flight,
# build/run/pictures/PROGRAM.png and PROGRAM.gif, and says so.
set -euo pipefail
cd "$(dirname "$0")/.."
command=${1:-}
mapfile -t programs < <(scripts/program_names.sh)
known=false
for name in "${programs[@]}" flightcap; do
    if [ "$command" = "$name" ]; then known=true; fi
done
if ! $known; then
    echo "usage: scripts/run.sh $(IFS='|'; echo "${programs[*]}") [program options]" >&2
    echo "       scripts/run.sh flightcap [flightcap arguments]" >&2
    exit 2
fi
shift
scripts/setup.sh run
scripts/configure.sh run >/dev/null
if [ "$command" = flightcap ]; then
    cmake --build --preset run --target flightcap >/dev/null
    exec build/run/tools/flightcap/flightcap "$@"
fi

cmake --build --preset run --target "$command" >/dev/null
# The program's messages pass through as they come and are kept: one saying that no display
# could be reached sends the flight to the recorder. Ctrl+C is the program's to handle (it ends
# as Esc does), not the copier's.
errors=$(mktemp)
trap 'rm -f "$errors"' EXIT
status=0
{ build/run/scenes/"$command" "$@" 2>&1 >&3 3>&- |
    (trap '' INT TERM; exec tee "$errors" >&2); } 3>&1 || status=${PIPESTATUS[0]}
if [ "$status" -ne 1 ] || ! grep -q "cannot reach a display" "$errors"; then
    exit "$status"
fi

cmake --build --preset run --target flightcap >/dev/null
pictures=$PWD/build/run/pictures
frames=$pictures/$command-frames
rm -rf "$frames"
mkdir -p "$pictures"
# 140 passes, 2 s of flight: pass 99 as a picture, every other pass at 35 images a second.
build/run/tools/flightcap/flightcap "$command" --frames 140 --png "$frames" --shots 99 \
    --gif "$pictures/$command.gif" --every 2 --fps 35 >/dev/null
mv "$frames/frame-00099.png" "$pictures/$command.png"
rmdir "$frames"
echo "run.sh: no display for a window; the flight recorder flew $command headless and wrote" \
    "a picture of pass 99, $pictures/$command.png, and 2 s of the flight," \
    "$pictures/$command.gif" >&2
