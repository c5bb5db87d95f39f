#!/usr/bin/env bash
# The processor check of every DOS program runs before any instruction an 8086 lacks: the entry
# point up to the jump to the refusal, the check itself and the refusal up to its exit, each
# disassembled as 16-bit code, hold no operand- or address-size prefix, no FS or GS, no two-byte
# (0Fh) opcode and none of the 80186's additions. usage: processor_check_code_test.sh DOS_BUILD_DIR
set -euo pipefail
build=$1
failures=0
programs=("$build"/platform/dos/*_com.elf)
if [ ! -e "${programs[0]}" ]; then
    echo "FAIL no DOS programs in $build (build the dos preset first)"
    exit 1
fi
for program in "${programs[@]}"; do
    # The lines of the three pieces, as "address: bytes<TAB>instruction".
    lines=$(objdump -d -M i8086 "$program" | awk -F'\t' '
        /^[0-9a-f]+ <_start>:/ { piece = "start" }
        /^[0-9a-f]+ <dosClassifyProcessor>:/ { piece = "classify" }
        /^[0-9a-f]+ <dosRefuseProcessor>:/ { piece = "refuse"; interrupts = 0 }
        /^$/ { piece = "" }
        piece != "" && NF >= 3 {
            print piece ":" $0
            if (piece == "start" && $3 ~ /^jb /) piece = ""
            if (piece == "refuse" && $3 ~ /^int / && ++interrupts == 2) piece = ""
        }')
    for piece in start classify refuse; do
        if ! grep -q "^$piece:" <<<"$lines"; then
            echo "FAIL $(basename "$program"): the $piece piece of the processor check is missing"
            failures=$((failures + 1))
        fi
    done
    # The first byte of each instruction: 0F (two-byte opcodes), 60-6F (186 additions, FS, GS,
    # size prefixes), C0/C1 (shifts by a count), C8/C9 (enter, leave).
    bad=$(awk -F'\t' '{ split($2, bytes, " "); if (bytes[1] ~ /^(0f|6[0-9a-f]|c[01]|c[89])$/) print "    " $0 }' \
        <<<"$lines")
    if [ -n "$bad" ]; then
        echo "FAIL $(basename "$program"): instructions an 8086 lacks before the check"
        echo "$bad"
        failures=$((failures + 1))
    fi
done
exit "$failures"
