#!/usr/bin/env bash
# Sets up, lints, builds and runs every test: the optimised build, then the same tests under
# AddressSanitizer and UndefinedBehaviorSanitizer, then the parsers' fuzz targets, then the
# Debian package built and checked. Builds and
# tests use all the machine's cores unless CMAKE_BUILD_PARALLEL_LEVEL and CTEST_PARALLEL_LEVEL
# say otherwise. The tests that measure time (label "timing") run after the others, one at a
# time, so that the rest of the suite does not share the machine with them.
#
# Every stage runs and reports, whether or not an earlier one failed; the script fails where
# any stage failed, and names them at the end.
set -uo pipefail
cd "$(dirname "$0")/.." || exit 1
failed=()
# stage NAME COMMAND...: runs one stage, reporting its end and noting a failure.
stage() {
    local name=$1
    shift
    echo "== $name"
    if "$@"; then
        echo "== $name: passed"
    else
        echo "== $name: FAILED (exit $?)"
        failed+=("$name")
    fi
}
build() {
    scripts/configure.sh "$1" && cmake --build --preset "$1"
}

# The machine's own devices and links, which no test may replace (tests run as root in CI).
devices() { stat -c '%N %F %t:%T %a %U:%G' /dev/stdout /dev/stderr /dev/full /dev/null; }
devices_before=$(devices)

stage setup scripts/setup.sh
# The formatter and the linters first: a few seconds, and they need no build.
stage lint scripts/lint.sh
export CTEST_PARALLEL_LEVEL=${CTEST_PARALLEL_LEVEL:-$(nproc)}
# The end-to-end tests of the other presets' builds fail here rather than skip: they are built.
export FLIGHT_REQUIRE_BUILDS=1
# The browser pages (platform/web) as a site; the release tests check it in Chromium.
stage "web build" build web
# The DOS programs first: the release preset's end-to-end tests run them in DOSBox.
stage "dos build" build dos
# The release tests but the timing ones, then the sanitizers' (which run no end-to-end test),
# then the timing tests, one at a time on a machine the rest of the suite has left.
stage "release build" build release
stage "release tests" ctest --preset release-untimed
stage "sanitize build" build sanitize
stage "sanitize tests" ctest --preset sanitize
stage "release timing tests" ctest --preset timing
# The parsers of outside input under libFuzzer, 20 s each from their seed corpora.
stage "fuzz build" bash -c 'cmake --preset fuzz && cmake --build --preset fuzz'
stage "fuzz tests" ctest --preset fuzz
# The Debian package: built from the presets above and checked (contents, lintian, menu entries).
stage "package" ctest --preset package

devices_unchanged() {
    local now
    now=$(devices)
    [ "$now" = "$devices_before" ] && return
    echo "before:"; echo "$devices_before"; echo "after:"; echo "$now"
    return 1
}
stage "/dev/stdout, /dev/full and /dev/null untouched" devices_unchanged

if [ ${#failed[@]} -gt 0 ]; then
    echo "test.sh: failed: ${failed[*]}" >&2
    exit 1
fi
echo "test.sh: every stage passed"
