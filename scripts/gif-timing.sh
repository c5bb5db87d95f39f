#!/usr/bin/env bash
# Builds the optimised preset and times the flight recorder writing one GIF of 3000 images (a
# minute at the GIF's default 50 images a second) of checkerfly, the noisiest scene, on 1 core,
# on 2 and on all of them (taskset): the median of N runs each, in seconds.
#
#   scripts/gif-timing.sh [REPETITIONS]      (5 unless given)
set -euo pipefail
cd "$(dirname "$0")/.."
repetitions=${1:-5}
case "$repetitions" in
    ''|*[!0-9]*|0) echo "usage: scripts/gif-timing.sh [REPETITIONS]" >&2; exit 2 ;;
esac
scripts/configure.sh release >/dev/null
cmake --build --preset release --target flightcap >/dev/null
flightcap=build/release/tools/flightcap/flightcap
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cores=$(nproc)
echo "checkerfly --frames 3000 --gif, median of $repetitions runs"
for count in 1 2 "$cores"; do
    times=()
    for _ in $(seq "$repetitions"); do
        start=$(date +%s%N)
        taskset -c "0-$((count - 1))" "$flightcap" checkerfly --frames 3000 --gif "$work/f.gif"
        times+=("$(($(date +%s%N) - start))")
    done
    median=$(printf '%s\n' "${times[@]}" | sort -n | sed -n "$(((repetitions + 1) / 2))p")
    awk -v count="$count" -v ns="$median" \
        'BEGIN { printf "%3d core%s: %.1f s\n", count, count == 1 ? "" : "s", ns / 1e9 }'
done
