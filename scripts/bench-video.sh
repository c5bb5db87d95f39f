#!/usr/bin/env bash
# Builds the optimised preset and times flightcap --video on true 60-second flights (4200 passes
# at the programs' 70 passes a second) of every scene, flying straight: the faithful MP4 and
# WebM, the small MP4 (--bitrate 2M) and the lossless Matroska. Prints one table: the median
# wall and CPU time of the repetitions (run interleaved, so a busy spell of the shared machine
# hits every case alike), the file's size, and each colour channel's PSNR against the lossless
# file (exactly the widened frames) as ffmpeg decodes it with the matrix the stream declares,
# and as Chromium and Firefox draw 12 frames spread over the flight (tests/web/video_channels.mjs).
# Then whether the goals hold: every channel of each MP4 >= 38 dB in all three decoders, each MP4
# coded within 1.5 x the flight's 60 s, and each small MP4 at most 16 MB.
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
for tool in ffmpeg python3 node npm; do
    command -v "$tool" >/dev/null || { echo "bench-video: needs $tool (scripts/setup.sh)" >&2; exit 1; }
done

cmake --preset release >/dev/null
cmake --build --preset release -j "$(( $(nproc) < 6 ? $(nproc) : 6 ))" --target flightcap >/dev/null
flightcap=$PWD/build/release/tools/flightcap/flightcap

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
passes=4200
mapfile -t scenes < <(scripts/program_names.sh)
kinds=(mp4 webm small mkv)
file_of() {
    case "$2" in
        small) echo "$work/$1-small.mp4" ;;
        *) echo "$work/$1.$2" ;;
    esac
}

load_before=$(cut -d' ' -f1-3 /proc/loadavg)
for repetition in $(seq "$repetitions"); do
    for scene in "${scenes[@]}"; do
        for kind in "${kinds[@]}"; do
            file=$(file_of "$scene" "$kind")
            options=()
            [ "$kind" = small ] && options=(--bitrate 2M)
            # Wall, user and system seconds; flightcap's closing line says what the file holds.
            /usr/bin/time -o "$work/time" -f "%e %U %S" \
                "$flightcap" "$scene" --frames "$passes" --video "$file" "${options[@]}" \
                2> "$work/line"
            echo "$scene $kind $(cat "$work/time")" >> "$work/times.txt"
            cp "$work/line" "$work/$scene-$kind.line"
            echo "bench-video: repetition $repetition: $scene $kind" >&2
        done
    done
done
load_after=$(cut -d' ' -f1-3 /proc/loadavg)

# R, G and B PSNR against the lossless file, the stream's YCbCr converted as it is tagged.
channel_psnrs() {
    local convert="format=gbrp"
    if [ "$(ffprobe -v error -select_streams v:0 -show_entries stream=pix_fmt -of csv=p=0 "$1")" != gbrp ]; then
        convert="scale=in_color_matrix=bt601:in_range=tv:flags=bilinear+accurate_rnd+full_chroma_int,format=gbrp"
    fi
    ffmpeg -hide_banner -nostats -i "$1" -i "$2" -lavfi \
        "[0:v]settb=1,setpts=N,${convert}[video];[1:v]settb=1,setpts=N,format=gbrp[ref];[video][ref]psnr" \
        -f null - 2>&1 | sed -n 's/.*PSNR r:\([0-9.inf]*\) g:\([0-9.inf]*\) b:\([0-9.inf]*\).*/\1 \2 \3/p'
}
web=$work/web
mkdir -p "$web"
cp tests/web/package.json tests/web/package-lock.json tests/web/*.mjs "$web/"
(cd "$web" && npm ci --no-audit --no-fund --loglevel=error >/dev/null)
for scene in "${scenes[@]}"; do
    lossless=$(file_of "$scene" mkv)
    lossy=()
    for kind in "${kinds[@]}"; do
        file=$(file_of "$scene" "$kind")
        if [ "$kind" = mkv ]; then
            psnr="exact exact exact"
        else
            psnr=$(channel_psnrs "$file" "$lossless")
            lossy+=("$file")
        fi
        echo "$scene $kind $(stat -c %s "$file") $psnr" >> "$work/files.txt"
    done
    (cd "$web" && node video_channels.mjs "$flightcap" "$scene" "$passes" 70 "${lossy[@]}") \
        >> "$work/browsers.txt"
    echo "bench-video: measured $scene" >&2
done

python3 - "$work" "$repetitions" <<'PY'
import statistics
import sys
from collections import defaultdict
from pathlib import Path

work, repetitions = Path(sys.argv[1]), sys.argv[2]
times = defaultdict(list)
for line in (work / "times.txt").read_text().splitlines():
    scene, kind, wall, user, system = line.split()
    times[(scene, kind)].append((float(wall), float(user) + float(system)))
drawn = {}
for line in (work / "browsers.txt").read_text().splitlines():
    browser, path, *rgb = line.split()
    name = Path(path).name
    kind = "small" if name.endswith("-small.mp4") else name.split(".")[-1]
    drawn[(browser, name.split("-")[0].split(".")[0], kind)] = [float(v) for v in rgb]


def shown(values):
    return " / ".join("exact" if v in ("inf", "exact") or float(v) >= 100 else f"{float(v):.1f}"
                      for v in values)


names = {"mp4": "MP4 (H.264 RGB)", "webm": "WebM (VP9 RGB)", "small": "MP4 --bitrate 2M",
         "mkv": "Matroska (FFV1)"}
print(f"Medians of {repetitions} interleaved repetitions, 4200 passes each (60 s at 70 frames/s),"
      " 1600 x 1200. PSNR R / G / B in dB.")
print()
print("| scene | file | time s | × 60 s | CPU s | size MB | ffmpeg | Chromium | Firefox | coding |")
print("|---|---|--:|--:|--:|--:|--|--|--|--|")
goals = []
for line in (work / "files.txt").read_text().splitlines():
    scene, kind, size, *psnr = line.split()
    wall = statistics.median(t[0] for t in times[(scene, kind)])
    cpu = statistics.median(t[1] for t in times[(scene, kind)])
    said = (work / f"{scene}-{kind}.line").read_text().strip()
    crf = said.split("CRF ")[1].split(";")[0] if "CRF " in said else ""
    browsers = [drawn.get((b, scene, kind)) for b in ("chromium", "firefox")]
    cells = [shown(b) if b else "" for b in browsers]
    print(f"| {scene} | {names[kind]} | {wall:.1f} | {wall / 60:.2f} | {cpu:.0f} |"
          f" {int(size) / 1e6:.1f} | {shown(psnr)} | {cells[0]} | {cells[1]} |"
          f" {'CRF ' + crf if crf else ''} |")
    if kind == "mp4":
        lowest = min([100.0 if v == "inf" else float(v) for v in psnr] +
                     [min(b) for b in browsers if b])
        goals.append((f"{scene} MP4: every channel >= 38 dB in ffmpeg and both browsers",
                      lowest >= 38, f"lowest {lowest:.1f}"))
        goals.append((f"{scene} MP4: coded within 1.5 x 60 s", wall <= 90, f"{wall:.1f} s"))
    if kind == "small":
        goals.append((f"{scene} --bitrate 2M: at most 16 MB", int(size) <= 16e6,
                      f"{int(size) / 1e6:.1f} MB"))
print()
for text, met, figure in goals:
    print(f"goal {'met' if met else 'MISSED'}: {text} ({figure})")
PY
echo
echo "$(nproc) cores: $(lscpu | sed -n 's/^Model name: *//p'); load average $load_before before, $load_after after"
