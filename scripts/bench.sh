#!/usr/bin/env bash
# Builds the optimised preset and runs the renderer and start-up benchmarks with repetitions,
# then prints one table of medians: per scene and camera the floor (the frame's row setup,
# computed offsets, byte loads and 32-byte stores, no pixel rule), each render path and the frame
# as shipped, in CPU ns per frame, frames per second and the ratios to the floor measured in the
# same run, by CPU time and by wall-clock time.
#
#   scripts/bench.sh [--repetitions N] [--filter REGEX] [--json FILE]
set -euo pipefail
cd "$(dirname "$0")/.."

usage="usage: scripts/bench.sh [--repetitions N] [--filter REGEX] [--json FILE]"
repetitions=15
filter=.
json=""
while [ $# -gt 0 ]; do
    case "$1" in
        --repetitions|--filter|--json)
            if [ $# -lt 2 ]; then
                echo "bench: $1 needs a value; $usage" >&2
                exit 2
            fi ;;&
        --repetitions) repetitions="$2"; shift 2 ;;
        --filter) filter="$2"; shift 2 ;;
        --json) json="$2"; shift 2 ;;
        *) echo "bench: unknown argument '$1'; $usage" >&2
           exit 2 ;;
    esac
done
case "$repetitions" in
    ''|*[!0-9]*|0) echo "bench: --repetitions needs a whole number above 0; $usage" >&2; exit 2 ;;
esac

scripts/configure.sh release >/dev/null
cmake --build --preset release --target flight_bench >/dev/null
out=${json:-$(mktemp --suffix=.json)}
# Interleaving the repetitions spreads the machine's noise over every benchmark alike, so the
# ratios of one run compare like with like.
build/release/bench/flight_bench \
    --benchmark_filter="$filter" \
    --benchmark_repetitions="$repetitions" \
    --benchmark_enable_random_interleaving=true \
    --benchmark_min_time=0.05 \
    --benchmark_format=json --benchmark_out="$out" --benchmark_out_format=json >/dev/null
lscpu | sed -n 's/^Model name: *//p' | head -n 1
python3 scripts/bench_table.py "$out"
[ -n "$json" ] || rm -f "$out"
