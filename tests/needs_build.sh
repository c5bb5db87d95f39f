#!/usr/bin/env bash
# Runs an end-to-end test that needs another preset's build: needs_build.sh HOW FILE... -- COMMAND...
# Where a FILE is missing, the test is reported as skipped (exit status 77), with HOW, the
# commands that build it, rather than failing. With FLIGHT_REQUIRE_BUILDS=1 (scripts/test.sh,
# which builds every preset first) a missing FILE fails the test instead.
set -euo pipefail
how=$1
shift
missing=()
while [ $# -gt 0 ] && [ "$1" != "--" ]; do
    [ -e "$1" ] || missing+=("$1")
    shift
done
if [ $# -lt 2 ]; then
    echo "usage: needs_build.sh HOW FILE... -- COMMAND..." >&2
    exit 2
fi
shift
if [ ${#missing[@]} -gt 0 ]; then
    echo "needs_build: ${missing[0]} is not built; build it first: $how" >&2
    [ "${FLIGHT_REQUIRE_BUILDS:-0}" = 1 ] && exit 1
    exit 77
fi
exec "$@"
