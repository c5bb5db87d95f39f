#!/usr/bin/env bash
# Builds the dos preset and times the three scenes in DOSBox at fixed cycles (core normal, no
# input): BENCH.COM draws each scene's frames with the programs' own engine and services and
# times them on the emulated timer chip, so the figures hold on any host that keeps up. Prints one
# table: frames per second at those cycles and DOSBox cycles per pixel (the cycles of a whole
# frame, steering included, over its 64,000 pixels), the median of the runs.
#
# --cycles max or auto runs DOSBox's own settings (core dynamic) instead: those figures are the
# host's, and only frames per second are printed.
#
#   scripts/bench-dos.sh [--cycles N|max|auto] [--runs R]
set -euo pipefail
cd "$(dirname "$0")/.."

cycles=30000
runs=3
while [ $# -gt 0 ]; do
    case "$1" in
        --cycles|--runs)
            if [ $# -lt 2 ]; then
                echo "bench-dos: $1 needs a value (use --cycles N|max|auto, --runs R)" >&2
                exit 2
            fi ;;&
        --cycles) cycles="$2"; shift 2 ;;
        --runs) runs="$2"; shift 2 ;;
        *) echo "bench-dos: unknown argument '$1' (use --cycles N, --runs R)" >&2
           exit 2 ;;
    esac
done
case "$cycles" in
    max | auto) ;;
    '' | *[!0-9]*) echo "bench-dos: --cycles takes a whole number, max or auto" >&2; exit 2 ;;
esac
case "$runs" in
    '' | *[!0-9]* | 0) echo "bench-dos: --runs takes a whole number above 0" >&2; exit 2 ;;
esac

scripts/configure.sh dos >/dev/null
cmake --build --preset dos --target bench_com >/dev/null
python3 - "$cycles" "$runs" <<'PY'
import statistics
import sys

sys.path.insert(0, "tests/support")
from dosbox import DosDrive  # noqa: E402

TIMER_HZ = 1193182  # the timer chip's input clock
PIXELS = 320 * 200
cycles, runs = sys.argv[1], int(sys.argv[2])
fixed = cycles.isdigit()
setting = f"fixed {cycles}" if fixed else cycles
rates = {}
for _ in range(runs):
    drive = DosDrive(["build/dos/tests/dos/programs/BENCH.COM"])
    try:
        drive.run_headless(["BENCH.COM"], timeout=300, cycles=setting)
        text = drive.file("BENCH.TXT")
    finally:
        drive.remove()
    if text is None:
        sys.exit("bench-dos: BENCH.COM wrote no BENCH.TXT")
    for line in text.decode("ascii").splitlines():
        scene, frames, counts = line.split()
        rates.setdefault(scene, []).append(int(frames) * TIMER_HZ / int(counts))

scenes = list(rates)
fps = {scene: statistics.median(rates[scene]) for scene in scenes}
print("| | " + " | ".join(scenes) + " |")
print("|---|" + "---|" * len(scenes))
print(f"| frames/s at `cycles={setting}` | " +
      " | ".join(f"{fps[s]:.1f}" for s in scenes) + " |")
if fixed:
    print("| DOSBox cycles per pixel | " +
          " | ".join(f"{int(cycles) * 1000 / fps[s] / PIXELS:.1f}" for s in scenes) + " |")
spread = max((max(r) - min(r)) / statistics.median(r) for r in rates.values())
print(f"\n{runs} runs; the runs of a scene differ by at most {100 * spread:.2f} %.")
PY
