#!/usr/bin/env bash
# Makes the pictures that the README shows, in docs/pictures/, with the flight recorder: one
# frame of each program (pass 99 of a flight with the mouse still, at 320 x 200) and a short
# flight of mazewalk turning right, as a looping GIF and as an MP4 video. The output is the same
# on every run on one machine (the video encoder's threads follow the cores).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/configure.sh release >/dev/null
cmake --build --preset release --target flightcap >/dev/null
flightcap=build/release/tools/flightcap/flightcap
out=docs/pictures
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$out"

for program in $(scripts/program_names.sh); do
    "$flightcap" "$program" --frames 100 --png "$work/$program" --shots 99
    mv "$work/$program/frame-00099.png" "$out/$program.png"
done

# 240 passes, each with the mouse 3 counts to the right; every second pass at 25 images a
# second, so the flight plays at 50 passes a second.
for _ in $(seq 240); do echo '3 0 0 0'; done >"$work/turn.txt"
"$flightcap" mazewalk --input "$work/turn.txt" --gif "$out/mazewalk-flight.gif" --every 2 --fps 25
# The same passes at the programs' own pace of 70 a second, at 1600 x 1200.
"$flightcap" mazewalk --input "$work/turn.txt" --video "$out/mazewalk-flight.mp4" --every 2 --fps 35

ls -l "$out"
