#!/usr/bin/env bash
# Times the page's pass against the native one, in one run: builds the optimised preset's
# flight_pass_bench and the web preset's site, then flies one input script (made here, the same
# every run) round by round natively on the scalar path and as shipped, and on each program's
# page in Debian's chromium and firefox-esr (headless, started plainly on a bench page that a
# small server of the bench's own drives: no automation protocol in the page's event loop), and
# prints the medians and the ratios to the native scalar pass by CPU and by wall-clock time. A
# benchmark, not a test: run it on a quiet machine, and read the ratios of one run together.
#
#   scripts/bench-web.sh [--rounds N] [--passes N]
set -euo pipefail
cd "$(dirname "$0")/.."

usage="usage: scripts/bench-web.sh [--rounds N] [--passes N]"
rounds=7
passes=3000
while [ $# -gt 0 ]; do
    case "$1" in
        --rounds|--passes)
            if [ $# -lt 2 ]; then
                echo "bench-web: $1 needs a value; $usage" >&2
                exit 2
            fi
            case "$2" in
                ''|*[!0-9]*|0) echo "bench-web: $1 needs a whole number above 0; $usage" >&2
                               exit 2 ;;
            esac ;;&
        --rounds) rounds="$2"; shift 2 ;;
        --passes) passes="$2"; shift 2 ;;
        *) echo "bench-web: unknown argument '$1'; $usage" >&2
           exit 2 ;;
    esac
done
for browser in chromium firefox-esr; do
    if ! command -v "$browser" >/dev/null; then
        echo "bench-web: no $browser on PATH (scripts/setup.sh installs it)" >&2
        exit 1
    fi
done

scripts/configure.sh release >/dev/null
cmake --build --preset release --target flight_pass_bench >/dev/null
scripts/configure.sh web >/dev/null
cmake --build --preset web >/dev/null

work=build/bench-web
rm -rf "$work/site"
mkdir -p "$work"
cp -r build/web/site "$work/site"
cp bench/web/pass_bench.html bench/web/pass_bench.js "$work/site/"
# The SIMD modules without asyncify, to time what its instrumentation costs a pass, and to suspend
# them by JavaScript Promise Integration instead.
for program in $(scripts/program_names.sh); do
    wasm-opt "build/web/scenes/${program}_web_simd_linked.wasm" -O2 \
        -o "$work/site/$program.plain.simd.wasm"
done
cp bench/web/bench_web.mjs bench/web/bench_server.mjs "$work/"

# The flight: steering every pass and the buttons in turn, from a fixed seed.
python3 - "$passes" >"$work/flight.txt" <<'PY'
import random
import sys
rng = random.Random(25)
buttons = [0, 0, 1, 2, 0, 4]
for p in range(int(sys.argv[1])):
    print(rng.randint(-12, 12), rng.randint(-6, 6), buttons[(p // 300) % len(buttons)], 0)
PY
cp "$work/flight.txt" "$work/site/flight.txt"

lscpu | sed -n 's/^Model name: *//p' | head -n 1
CHROMIUM=${CHROMIUM:-$(command -v chromium)} FIREFOX=${FIREFOX:-$(command -v firefox-esr)} node "$work/bench_web.mjs" "$work/site" build/release/bench/flight_pass_bench \
    "$work/flight.txt" "$rounds"
