#!/usr/bin/env bash
# The recorder's videos in the browser: run_videos_e2e.sh FLIGHTCAP WORK_DIR
# Installs the pinned playwright-core (npm ci; no browser download) into WORK_DIR, a folder of
# the build, with a copy of the test's modules beside it, and runs videos.test.mjs there in the
# machine's Chromium and Firefox (firefox-esr). Nothing is written into the source tree.
set -euo pipefail
flightcap=$1
work=$2
here=$(cd "$(dirname "$0")" && pwd)
mkdir -p "$work"
cp "$here/package.json" "$here/package-lock.json" "$here"/*.mjs "$work/"
cd "$work"
npm ci --no-audit --no-fund --loglevel=error >/dev/null
FLIGHTCAP=$flightcap exec node --test videos.test.mjs
