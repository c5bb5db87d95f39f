#!/usr/bin/env bash
# No DOS program holds a maths-unit (x87) instruction: each program's code, the image its .COM
# file is cut from, disassembled as 16-bit code. Only the code is read, since data bytes such as
# the sine table's decode as anything. usage: no_maths_unit_test.sh DOS_BUILD_DIR
set -euo pipefail
build=$1
failures=0
programs=("$build"/platform/dos/*_com.elf "$build"/tests/dos/programs/*_com.elf)
if [ ! -e "${programs[0]}" ]; then
    echo "FAIL no DOS programs in $build (build the dos preset first)"
    exit 1
fi
for program in "${programs[@]}"; do
    # x87 mnemonics all begin with f (fld, fsin, fninit, ...); wait is the x87 synchronisation.
    found=$(objdump -d -M i8086 "$program" |
        awk -F'\t' 'NF >= 3 && $3 ~ /^(f[a-z0-9]+|wait)( |$)/ {print "    " $0}')
    if [ -n "$found" ]; then
        echo "FAIL $(basename "$program"): maths-unit instructions"
        echo "$found"
        failures=$((failures + 1))
    fi
done
exit "$failures"
