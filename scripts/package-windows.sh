#!/usr/bin/env bash
# Builds the Windows downloads from the windows preset: build/package/flight-demos-VERSION-win64.zip
# (the three programs, the flight recorder and a README.txt) and the 64-bit installer
# build/package/flight-demos-VERSION-win64-setup.exe (NSIS). The programs' icons are the host
# build's menu icons (the package preset's, else the release preset's, made where missing).
# Prints the zip's and the installer's paths as its last two lines.
set -euo pipefail
cd "$(dirname "$0")/.."
programs=(checkerfly plasmafly mazewalk)
version=$(sed -n 's/^project(flight VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)

icons=build/packaging/packaging/icons
if [ ! -e "$icons/mazewalk/256x256/mazewalk.png" ]; then
    icons=build/release/packaging/icons
    if [ ! -e "$icons/mazewalk/256x256/mazewalk.png" ]; then
        scripts/configure.sh release >/dev/null
        cmake --build --preset release --target "${programs[@]/%/_icons}" >/dev/null
    fi
fi
ico=build/windows/icons
mkdir -p "$ico"
for program in "${programs[@]}"; do
    /usr/bin/python3 packaging/windows/make_ico.py "$icons/$program" "$program" "$ico/$program.ico"
done

scripts/configure.sh windows -DFLIGHT_WINDOWS_ICONS="$PWD/$ico" >/dev/null
cmake --build --preset windows >/dev/null

name=flight-demos-$version-win64
stage=build/windows/package/$name
rm -rf "$stage"
mkdir -p "$stage" build/package
for program in "${programs[@]}"; do
    cp "build/windows/scenes/$program.exe" "$stage/"
done
cp build/windows/tools/flightcap/flightcap.exe "$stage/"
# Windows' own line ends, for Notepad.
sed -e "s/@VERSION@/$version/" -e 's/$/\r/' packaging/windows/README.txt.in >"$stage/README.txt"
# Fixed times and order: the same files give the same zip.
touch -d "@0" "$stage"/*
zip="build/package/$name.zip"
rm -f "$zip"
(cd "$stage/.." && TZ=UTC zip -q -X -D -r "$OLDPWD/$zip" "$name")

installer="build/package/$name-setup.exe"
makensis -V2 -DVERSION="$version" -DFILES="$PWD/$stage" -DOUTFILE="$PWD/$installer" \
    packaging/windows/installer.nsi >/dev/null
echo "$zip"
echo "$installer"
