#!/usr/bin/env bash
# Sets up, builds the browser site (the web preset) and serves it on 127.0.0.1:
#   scripts/serve-web.sh [PORT]      (PORT 8000 unless given; Ctrl+C stops the server)
# The site, build/web/site, is static files: any web server can host it as it is.
set -euo pipefail
cd "$(dirname "$0")/.."
port=${1:-8000}
case "$port" in
    ''|*[!0-9]*) echo "usage: scripts/serve-web.sh [PORT]" >&2; exit 2 ;;
esac
scripts/setup.sh
scripts/configure.sh web >/dev/null
cmake --build --preset web >/dev/null
mapfile -t programs < <(scripts/program_names.sh)
echo "$(printf '%s, ' "${programs[@]}" | sed 's/, $//; s/\(.*\), /\1 and /'): http://127.0.0.1:$port/"
exec python3 -m http.server "$port" --bind 127.0.0.1 --directory build/web/site
