#!/usr/bin/env bash
# Makes the pictures that the README shows, in docs/pictures/, with the flight recorder: one
# frame of each program (pass 99 of a flight with the mouse still, at 320 x 200), a short
# flight of mazewalk turning right, as a looping GIF and as an MP4 video, and a crop of
# checkerfly's floor from the faithful MP4, the small MP4 (--bitrate 2M) and the exact frame, side
# by side. The output is the same on every run on one machine (the video encoder's threads follow
# the cores).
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

# Six seconds of checkerfly flying straight; pass 400, as each file holds it, a 64 x 40 block of
# screen pixels of the floor (320 x 240 at the video's 5 x 6 pixels), each decoded as its stream
# declares: the RGB streams as they are, the small one's YCbCr with BT.601's matrix.
"$flightcap" checkerfly --frames 420 --video "$work/faithful.mp4"
"$flightcap" checkerfly --frames 420 --video "$work/small.mp4" --bitrate 2M
"$flightcap" checkerfly --frames 420 --video "$work/exact.mkv"
crop="select=eq(n\\,400),crop=320:240:640:900"
ffmpeg -v error -y -i "$work/faithful.mp4" -i "$work/small.mp4" -i "$work/exact.mkv" -lavfi \
    "[0:v]$crop,format=rgb24[a];[1:v]$crop,scale=in_color_matrix=bt601:in_range=tv:flags=bilinear+accurate_rnd+full_chroma_int,format=rgb24[b];[2:v]$crop,format=rgb24[c];[a][b][c]hstack=inputs=3" \
    -frames:v 1 -update 1 "$out/checkerfly-floor.png"

ls -l "$out"
