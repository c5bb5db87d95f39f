#!/usr/bin/env bash
# Installs the Debian packages that debian-packages.txt lists for the groups named, or for every
# group: scripts/setup.sh [GROUP...] (run, test, web, dos, package, video, lint), as root or
# through sudo. Says how much it downloads and how much disk it takes before installing. Where that
# cannot be done (not Debian, no sudo), prints the one line of packages to install and fails.
# Does nothing when everything is installed already.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
list="$here/debian-packages.txt"
groups=$(sed -n 's/^\[\([a-z]*\)\]$/\1/p' "$list" | tr '\n' ' ')
for group in "$@"; do
    if ! grep -qw -- "$group" <<<"$groups"; then
        echo "setup: no group \"$group\" in debian-packages.txt (there are: $groups)" >&2
        exit 2
    fi
done
wanted=" ${*:-$groups} "
# The packages of the wanted groups, each once.
packages=$(awk -v wanted="$wanted" '
    /^\[[a-z]+\]$/ { group = substr($0, 2, length($0) - 2); next }
    /^[ \t]*(#|$)/ { next }
    index(wanted, " " group " ") && !seen[$1]++ { print $1 }' "$list" | tr '\n' ' ')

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
# only where there is none, and only for the browser's tests.
if grep -qw web <<<"$wanted" && ! command -v npm >/dev/null 2>&1; then
    missing="$missing npm"
fi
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
"${as_root[@]}" apt-get update -q >/dev/null
# apt's own account of what the installation takes, asked for and then declined.
# shellcheck disable=SC2086
plan=$("${as_root[@]}" apt-get install --no-install-recommends --assume-no $missing 2>/dev/null || true)
read -r -a named <<<"$wanted"
echo "setup: for ${named[*]}, installing$missing" >&2
grep -E '^[0-9]+ upgraded|^Need to get|^After this operation' <<<"$plan" | sed 's/^/setup: /' >&2 || true
# shellcheck disable=SC2086
"${as_root[@]}" apt-get install -y -q --no-install-recommends $missing
