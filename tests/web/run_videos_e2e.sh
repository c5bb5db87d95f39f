#!/usr/bin/env bash
# The recorder's videos in the browser: run_videos_e2e.sh FLIGHTCAP
# Installs the pinned playwright-core (npm ci; no browser download) and runs videos.test.mjs in
# the machine's Chromium.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
cd "$here"
npm ci --no-audit --no-fund --loglevel=error >/dev/null
FLIGHTCAP=$1 exec node --test videos.test.mjs
