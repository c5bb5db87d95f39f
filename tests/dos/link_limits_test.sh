#!/usr/bin/env bash
# The DOS link refuses a program whose code and data leave no room for the stack below 64 KiB,
# naming the reason, and builds one that fits. usage: link_limits_test.sh WORK_DIR
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
work=$1
failures=0

# bytes of data | expected result
cases=(
    "30000 builds"
    "50000 code and data overlap the stack"
    "70000 the .COM file would exceed 65,280 bytes"
)
for case in "${cases[@]}"; do
    read -r bytes expected <<<"$case"
    build="$work/fill-$bytes"
    rm -rf "$build"
    cmake -S "$here/link_limits" -B "$build" -DFILL_BYTES="$bytes" \
        --toolchain "$here/../../platform/dos/toolchain.cmake" >/dev/null
    if cmake --build "$build" >"$build/build.log" 2>&1; then
        size=$(stat -c %s "$build/FILLED.COM")
        if [ "$expected" != builds ] || [ "$size" -lt "$bytes" ] || [ "$size" -gt 65280 ]; then
            echo "FAIL $bytes bytes: built a $size-byte FILLED.COM, expected: $expected"
            failures=$((failures + 1))
        fi
    elif [ "$expected" = builds ] || ! grep -q "$expected" "$build/build.log"; then
        echo "FAIL $bytes bytes: the build failed, expected: $expected"
        cat "$build/build.log"
        failures=$((failures + 1))
    fi
done
[ "$failures" -eq 0 ]
