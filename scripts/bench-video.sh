#!/usr/bin/env bash
# Builds the optimised preset and times flightcap --video on 60-second flights (3000 passes at
# the programs' 70 passes a second): every scene flying straight (--frames 3000) and checkerfly
# turning right all the way, each as MP4, WebM and lossless Matroska. Prints one table: the
# median wall time of the repetitions (run interleaved, so a busy spell of the shared machine
# hits every case alike), the file's size, its luma PSNR against the lossless file converted as
# the file declares (BT.709, limited range), and for the MP4 the constant-rate factor chosen.
#
#   scripts/bench-video.sh [--repetitions N]
set -euo pipefail
cd "$(dirname "$0")/.."

usage="usage: scripts/bench-video.sh [--repetitions N]"
repetitions=3
while [ $# -gt 0 ]; do
    case "$1" in
        --repetitions)
            if [ $# -lt 2 ]; then
                echo "bench-video: $1 needs a value; $usage" >&2
                exit 2
            fi
            repetitions="$2"; shift 2 ;;
        *) echo "bench-video: unknown argument '$1'; $usage" >&2
           exit 2 ;;
    esac
done
case "$repetitions" in
    ''|*[!0-9]*|0) echo "bench-video: --repetitions needs a whole number above 0; $usage" >&2
                   exit 2 ;;
esac
for tool in ffmpeg python3; do
    command -v "$tool" >/dev/null || { echo "bench-video: needs $tool (scripts/setup.sh)" >&2; exit 1; }
done

cmake --preset release >/dev/null
cmake --build --preset release -j "$(( $(nproc) < 6 ? $(nproc) : 6 ))" --target flightcap >/dev/null
flightcap=build/release/tools/flightcap/flightcap

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for _ in $(seq 3000); do echo "3 0 0 0"; done > "$work/turn.txt"

mapfile -t programs < <(scripts/program_names.sh)
flights=("${programs[@]/%/ straight}" "${programs[0]} turning")
formats=(mp4 webm mkv)
input_of() {
    if [ "$1" = turning ]; then echo "--input $work/turn.txt"; else echo "--frames 3000"; fi
}
file_of() { echo "$work/${1}-${2}.${3}"; }

for repetition in $(seq "$repetitions"); do
    for flight in "${flights[@]}"; do
        read -r scene motion <<<"$flight"
        for format in "${formats[@]}"; do
            file=$(file_of "$scene" "$motion" "$format")
            start=$(date +%s.%N)
            # shellcheck disable=SC2046  # the input options are two words
            "$flightcap" "$scene" $(input_of "$motion") --video "$file"
            end=$(date +%s.%N)
            echo "$scene $motion $format $(echo "$end - $start" | bc)" >> "$work/times.txt"
            echo "bench-video: repetition $repetition: $scene $motion $format" >&2
        done
    done
done

# Luma PSNR against the lossless file (exactly the widened frames), frames paired by number.
luma_psnr() {
    ffmpeg -hide_banner -nostats -i "$1" -i "$2" -lavfi \
        "[0:v]settb=1,setpts=N[video];[1:v]settb=1,setpts=N,scale=out_color_matrix=bt709:out_range=tv,format=yuv420p[ref];[video][ref]psnr" \
        -f null - 2>&1 | sed -n 's/.*PSNR y:\([0-9.]*\).*/\1/p'
}
for flight in "${flights[@]}"; do
    read -r scene motion <<<"$flight"
    lossless=$(file_of "$scene" "$motion" mkv)
    for format in "${formats[@]}"; do
        file=$(file_of "$scene" "$motion" "$format")
        psnr=lossless
        crf=""
        if [ "$format" != mkv ]; then
            psnr=$(luma_psnr "$file" "$lossless")
        fi
        if [ "$format" = mp4 ]; then
            # x264 writes its settings into the stream.
            crf=$(grep -a -o 'crf=[0-9.]*' "$file" | head -1 | cut -d= -f2)
        fi
        echo "$scene $motion $format $(stat -c %s "$file") $psnr ${crf:--}" >> "$work/files.txt"
    done
done

python3 - "$work/times.txt" "$work/files.txt" "$repetitions" <<'PY'
import statistics
import sys
from collections import defaultdict

times = defaultdict(list)
for line in open(sys.argv[1]):
    scene, motion, fmt, seconds = line.split()
    times[(scene, motion, fmt)].append(float(seconds))
print(f"Medians of {sys.argv[3]} interleaved repetitions, 3000 passes each (60 s at 70 frames/s),"
      " 1600 x 1200.")
print()
print("| scene | flight | format | time s | × real time | size MB | luma PSNR dB | CRF |")
print("|---|---|---|--:|--:|--:|--:|--:|")
for line in open(sys.argv[2]):
    scene, motion, fmt, size, psnr, crf = line.split()
    seconds = statistics.median(times[(scene, motion, fmt)])
    shown = psnr if psnr == "lossless" else f"{float(psnr):.1f}"
    print(f"| {scene} | {motion} | {fmt} | {seconds:.1f} | {60 / seconds:.1f} |"
          f" {int(size) / 1e6:.1f} | {shown} | {crf if crf != '-' else ''} |")
PY
echo
echo "$(nproc) cores: $(lscpu | sed -n 's/^Model name: *//p'); load average $(cut -d' ' -f1-3 /proc/loadavg)"
