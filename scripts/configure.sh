#!/usr/bin/env bash
# Configures a preset: scripts/configure.sh PRESET [CMAKE OPTIONS...]. A build folder that another
# generator made (the presets used Make before Ninja) is configured afresh rather than refused.
set -euo pipefail
cd "$(dirname "$0")/.."
if ! output=$(cmake --preset "$@" 2>&1); then
    if grep -q "Does not match the generator used previously" <<<"$output"; then
        echo "configure: the $1 build folder was made by another generator; configuring it afresh" >&2
        exec cmake --preset "$@" --fresh
    fi
    echo "$output" >&2
    exit 1
fi
echo "$output"
