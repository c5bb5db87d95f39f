#!/usr/bin/env bash
# The flight recorder's command line: bad input gets exit status 2, a run that cannot be finished
# status 1, each with exactly one line on standard error; good runs print what they promise.
set -u
flightcap=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# expect_usage_error NAME ARGS...: exit 2, one line on stderr, nothing on stdout.
expect_usage_error() {
    local name=$1; shift
    "$flightcap" "$@" >"$work/out" 2>"$work/err"
    local status=$?
    [ "$status" -eq 2 ] || fail "$name: exit $status, expected 2"
    [ "$(wc -l <"$work/err")" -eq 1 ] || fail "$name: stderr is not one line: $(cat "$work/err")"
    [ ! -s "$work/out" ] || fail "$name: wrote to stdout"
}

# expect_with_stdout_closed STATUS LINE ARGS...: run with standard output closed; exit STATUS and
# exactly LINE on stderr.
expect_with_stdout_closed() {
    local expected=$1 line=$2; shift 2
    "$flightcap" "$@" >&- 2>"$work/err"
    local status=$?
    [ "$status" -eq "$expected" ] || fail "$*, stdout closed: exit $status, expected $expected"
    [ "$(cat "$work/err")" = "$line" ] || fail "$*, stdout closed: stderr: $(cat "$work/err")"
}

printf '0 0 0 0\n1 2 x 0\n' >"$work/bad.txt"
printf '0 0 0 0\n0 0 70000 0\n' >"$work/range.txt"
printf '5 0 0 0\n0 0 0 0\n' >"$work/good.txt"
touch "$work/file"

expect_usage_error "no arguments"
expect_usage_error "unknown scene" doomfly --frames 1 --hash
expect_usage_error "unknown option" checkerfly --frames 1 --hash --fast
expect_usage_error "no input" checkerfly --hash
expect_usage_error "both inputs" checkerfly --frames 1 --input "$work/good.txt" --hash
expect_usage_error "no output" checkerfly --frames 1
expect_usage_error "zero frames" checkerfly --frames 0 --hash
expect_usage_error "frames not a number" checkerfly --frames 1e3 --hash
expect_usage_error "missing value" checkerfly --hash --frames
expect_usage_error "missing script" checkerfly --input "$work/none.txt" --hash
expect_usage_error "script is a folder" checkerfly --input "$work" --hash
expect_usage_error "bad script line" checkerfly --input "$work/bad.txt" --hash
expect_usage_error "value out of range" checkerfly --input "$work/range.txt" --hash
expect_usage_error "unwritable folder" checkerfly --frames 1 --raw "$work/file/out"

# A file named for closed standard output is refused before the flight: bad usage. Hashes
# written into it fail once the flight runs: the run could not be finished.
expect_with_stdout_closed 2 "flightcap: cannot write /dev/stdout: Bad file descriptor" \
    checkerfly --frames 1 --gif /dev/stdout
expect_with_stdout_closed 1 "flightcap: cannot write standard output: Bad file descriptor" \
    checkerfly --frames 1 --hash

# --record: the window is its input and the script its only output; the script is opened
# before any window, so a path that cannot be written fails at once, display or not.
expect_usage_error "record with frames" checkerfly --record "$work/rec.txt" --frames 5
expect_usage_error "record with input" checkerfly --record "$work/rec.txt" --input "$work/good.txt"
for output in "--hash" "--raw $work/rec-raw" "--png $work/rec-png" "--gif $work/rec.gif" \
    "--scale 2" "--fps 10"; do
    # shellcheck disable=SC2086  # the option and its value as two words
    expect_usage_error "record with $output" mazewalk --record "$work/rec.txt" $output
done
expect_usage_error "record without a script" plasmafly --record
expect_usage_error "record to an unwritable path" checkerfly --record "$work/file/rec.txt"
expect_usage_error "record to a folder" checkerfly --record "$work"
# Without a display (or without the desktop window in this build) a window mode cannot run:
# flightcap's own one line and status 2, naming the mode, and nothing left behind.
expect_no_display() {
    local what=$1 mode=$2
    shift 2
    local before
    before=$(ls -A "$work")
    env -u DISPLAY -u WAYLAND_DISPLAY -u WAYLAND_SOCKET \
        "$flightcap" "$@" >"$work/out" 2>"$work/err"
    local status=$?
    [ "$status" -eq 2 ] || fail "$what without a display: exit $status, expected 2"
    [ "$(wc -l <"$work/err")" -eq 1 ] || fail "$what without a display: stderr: $(cat "$work/err")"
    grep -q "^flightcap: $mode needs " "$work/err" ||
        fail "$what without a display: not flightcap's message: $(cat "$work/err")"
    [ "$(ls -A "$work")" = "$before" ] || fail "$what without a display left a file behind"
}
expect_no_display record --record plasmafly --record "$work/rec.txt"

# --play: the script is its input and the window its only output; a script that cannot be
# flown is refused before any window opens.
expect_usage_error "play with frames" checkerfly --play "$work/good.txt" --frames 5
expect_usage_error "play with input" checkerfly --play "$work/good.txt" --input "$work/good.txt"
expect_usage_error "play with an output" mazewalk --play "$work/good.txt" --png "$work/play-png"
expect_usage_error "play and record" mazewalk --play "$work/good.txt" --record "$work/rec.txt"
expect_usage_error "play without a script" plasmafly --play
for script in bad.txt range.txt none.txt; do
    env -u DISPLAY -u WAYLAND_DISPLAY -u WAYLAND_SOCKET \
        "$flightcap" checkerfly --play "$work/$script" >"$work/out" 2>"$work/err"
    status=$?
    [ "$status" -eq 2 ] || fail "play of $script: exit $status, expected 2"
    grep -q "^flightcap: \(cannot read the input script \)\?$work/$script" "$work/err" ||
        fail "play of $script: $(cat "$work/err")"
done
expect_no_display play --play plasmafly --play "$work/good.txt"
# A pass rate that is no rate is flightcap's own bad input, echoed without its control bytes.
for mode in "--play good.txt" "--record rec.txt"; do
    FLIGHT_PASS_RATE=$'\e[2J\nfast' expect_usage_error "$mode with a bad rate" \
        mazewalk "${mode% *}" "$work/${mode#* }"
    grep -q '^flightcap: FLIGHT_PASS_RATE must be .*(it is "\\x1b\[2J\\x0afast")$\|needs the desktop' \
        "$work/err" || fail "$mode with a bad rate: $(cat -v "$work/err")"
done

grep -q "$work/bad.txt:2:" <("$flightcap" checkerfly --input "$work/bad.txt" --hash 2>&1) ||
    fail "bad script line: message does not name file and line"
grep -q "$work/range.txt:2: buttons 70000" <("$flightcap" checkerfly --input "$work/range.txt" --hash 2>&1) ||
    fail "value out of range: message does not name the field"

"$flightcap" --help >"$work/help" || fail "--help failed"
grep -q -- "--input SCRIPT" "$work/help" || fail "--help does not explain --input"
grep -q -- "--record SCRIPT" "$work/help" || fail "--help does not explain --record"
grep -q -- "--play SCRIPT" "$work/help" || fail "--help does not explain --play"
grep -q -- "--link SCRIPT" "$work/help" || fail "--help does not explain --link"
version=$("$flightcap" --version) || fail "--version failed"
[[ "$version" =~ ^flightcap\ [0-9]+\.[0-9]+\.[0-9]+$ ]] || fail "--version printed '$version'"

# Every example of --help runs as it stands (but those that open a window), in a folder of its
# own with the flight.txt they name.
mkdir "$work/examples"
printf '# h v buttons scancode: one line a pass, recorded by flightcap on checkerfly\n5 0 0 0\n' \
    >"$work/examples/flight.txt"
examples=0
while read -r example; do
    case $example in *--record* | *--play*) continue ;; esac
    read -r -a words <<<"${example#flightcap }"
    (cd "$work/examples" && "$flightcap" "${words[@]}" >/dev/null 2>"$work/err") ||
        fail "example '$example': $(cat "$work/err")"
    examples=$((examples + 1))
done < <(sed -n '/^EXAMPLES$/,$ s/^\(flightcap .*\)/\1/p' "$work/help")
[ "$examples" -ge 4 ] || fail "--help shows $examples examples that run without a window"

# A script without Esc runs to its last line; the hashes are one line per pass.
"$flightcap" plasmafly --input "$work/good.txt" --hash >"$work/hashes" 2>"$work/err" ||
    fail "good script failed: $(cat "$work/err")"
[ "$(wc -l <"$work/hashes")" -eq 2 ] || fail "expected 2 hash lines"
grep -q -E '^frame 1 [0-9a-f]{64}$' "$work/hashes" || fail "hash line format"
[ ! -s "$work/err" ] || fail "good run wrote to stderr"

# Scripts and options take the same number forms: a plus sign is a sign.
plus_passes=$("$flightcap" checkerfly --frames +3 --every +1 --gif "$work/plus.gif" --hash | wc -l)
[ "$plus_passes" -eq 3 ] || fail "--frames +3 did not fly 3 passes"

# --frames N equals a script of N still passes, and raw output matches the hashes.
"$flightcap" mazewalk --frames 2 --hash --raw "$work/raw" >"$work/h1" || fail "--frames run failed"
printf '0 0 0 0\n0 0 0 0\n' >"$work/still.txt"
"$flightcap" mazewalk --input "$work/still.txt" --hash >"$work/h2" || fail "still script failed"
cmp -s "$work/h1" "$work/h2" || fail "--frames 2 differs from two still passes"
[ "$(stat -c %s "$work/raw/frames.bin")" -eq 128000 ] || fail "frames.bin size"
second=$(tail -c 64000 "$work/raw/frames.bin" | sha256sum | cut -d' ' -f1)
grep -q "frame 1 $second" "$work/h1" || fail "frames.bin does not match the hashes"

# Readings at the 16-bit limits drive heading, horizon and speed through every wrap (the
# sanitizer build runs this too); mazewalk's -32679 takes its horizon to -32767.
printf -- '-32768 32767 65535 0\n32767 -32768 65535 0\n0 -32679 0 0\n-1 -1 1 0\n0 0 7 0\n' >"$work/wild.txt"
for scene in $("$(dirname "$0")/../../../scripts/program_names.sh"); do
    "$flightcap" "$scene" --input "$work/wild.txt" --hash >"$work/wild.out" 2>"$work/err" ||
        fail "$scene: wild script failed: $(cat "$work/err")"
    [ "$(wc -l <"$work/wild.out")" -eq 5 ] || fail "$scene: wild script: expected 5 frames"
done

if [ "$failures" -eq 0 ]; then echo "flightcap command line: all cases passed"; fi
exit $((failures > 0))
