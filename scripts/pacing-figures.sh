#!/usr/bin/env bash
# Builds the optimised preset and prints the desktop programs' pacing figures under a private
# Xvfb: passes a second, share of a core, threads, exec to first picture (medians of N runs).
#
#   scripts/pacing-figures.sh [REPETITIONS]
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/configure.sh release >/dev/null
mapfile -t programs < <(scripts/program_names.sh)
cmake --build --preset release --target "${programs[@]}" flightcap >/dev/null
exec python3 scripts/pacing_figures.py build/release "${1:-5}"
