#!/usr/bin/env bash
# The browser pages' end-to-end test: run_e2e.sh FLIGHTCAP SITE_DIR
# Installs the pinned playwright-core (npm ci; no browser download) and runs pages.test.mjs and
# sharing.test.mjs
# in the machine's Chromium against SITE_DIR served on 127.0.0.1.
set -euo pipefail
flightcap=$1
site=$2
here=$(cd "$(dirname "$0")" && pwd)
if [ ! -f "$site/checkerfly.html" ]; then
    echo "run_e2e: no site in $site; build it first: cmake --preset web && cmake --build --preset web" >&2
    exit 1
fi
cd "$here"
npm ci --no-audit --no-fund --loglevel=error >/dev/null
SITE_DIR=$site FLIGHTCAP=$flightcap exec node --test pages.test.mjs sharing.test.mjs
