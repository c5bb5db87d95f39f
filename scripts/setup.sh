#!/usr/bin/env bash
# Installs the Debian packages listed in debian-packages.txt, as root or through sudo. Where
# that cannot be done (not Debian, no sudo), prints the one line of packages to install and
# fails. Does nothing when everything is installed already.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
packages=$(grep -v -E '^\s*(#|$)' "$here/debian-packages.txt" | tr '\n' ' ')

missing=""
if command -v dpkg-query >/dev/null 2>&1; then
    for package in $packages; do
        status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)
        [ "$status" = "install ok installed" ] || missing="$missing $package"
    done
else
    missing=" $packages"
fi
# Node.js packages that carry npm themselves conflict with Debian's npm package: ask for npm
# only where there is none.
command -v npm >/dev/null 2>&1 || missing="$missing npm"
[ -z "$missing" ] && exit 0

if ! command -v apt-get >/dev/null 2>&1; then
    echo "setup: not a Debian system; install these packages:$missing" >&2
    exit 1
fi
if [ "$(id -u)" -eq 0 ]; then
    as_root=()
elif command -v sudo >/dev/null 2>&1 && sudo -n true 2>/dev/null; then
    as_root=(sudo -n)
else
    echo "setup: cannot install as root (no sudo); install these packages:$missing" >&2
    exit 1
fi
export DEBIAN_FRONTEND=noninteractive
"${as_root[@]}" apt-get update -q
# shellcheck disable=SC2086
"${as_root[@]}" apt-get install -y -q --no-install-recommends $missing
