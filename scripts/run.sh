#!/usr/bin/env bash
# Sets up, builds and runs one program: scripts/run.sh checkerfly|plasmafly|mazewalk
# Until a display platform is built in, the program flies headless in the flight recorder and
# prints the SHA-256 of each frame; any flightcap options may follow the program's name.
set -euo pipefail
cd "$(dirname "$0")/.."
program=${1:-}
case "$program" in
    checkerfly|plasmafly|mazewalk) shift ;;
    *) echo "usage: scripts/run.sh checkerfly|plasmafly|mazewalk [flightcap options]" >&2; exit 2 ;;
esac
scripts/setup.sh
cmake --preset release >/dev/null
cmake --build --preset release --target flightcap >/dev/null
if [ "$#" -eq 0 ]; then set -- --frames 100 --hash; fi
exec build/release/tools/flightcap/flightcap "$program" "$@"
