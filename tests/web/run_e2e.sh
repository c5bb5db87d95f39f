#!/usr/bin/env bash
# The browser pages' end-to-end test: run_e2e.sh FLIGHTCAP SITE_DIR WORK_DIR [untimed|timing]
# Installs the pinned playwright-core (npm ci; no browser download) into WORK_DIR, a folder of
# the build, with a copy of the test's modules beside it (Node.js resolves a module's imports
# from the module's own folder), and runs the page tests (*.test.mjs but the videos' and the
# Node-only ones) there in the machine's Chromium against SITE_DIR served on 127.0.0.1. Nothing is written into the source
# tree; the tests read their fixtures from it (FIXTURES_DIR, and the key steering table, which
# its test also plays in the machine's Firefox ESR). "untimed" leaves out the test that measures
# the page's pace, "timing" runs only that one; by default, all.
set -euo pipefail
flightcap=$1
site=$2
work=$3
untimed=(pages.test.mjs failures.test.mjs touch_gamepad.test.mjs sharing.test.mjs
    finished_page.test.mjs key_steering_page.test.mjs)
case ${4:-all} in
    untimed) tests=("${untimed[@]}") ;;
    timing) tests=(pacing.test.mjs) ;;
    *) tests=("${untimed[@]}" pacing.test.mjs) ;;
esac
here=$(cd "$(dirname "$0")" && pwd)
if [ ! -f "$site/checkerfly.html" ]; then
    echo "run_e2e: no site in $site; build it first: cmake --preset web && cmake --build --preset web" >&2
    exit 1
fi
mkdir -p "$work"
cp "$here/package.json" "$here/package-lock.json" "$here"/*.mjs "$work/"
cd "$work"
npm ci --no-audit --no-fund --loglevel=error >/dev/null
SITE_DIR=$site FLIGHTCAP=$flightcap FIXTURES_DIR=$here/fixtures README=$here/../../README.md \
    KEY_STEERING_TABLE=$here/../fixtures/key_steering.json \
    exec node --test "${tests[@]}"
