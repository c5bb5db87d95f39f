#!/usr/bin/env python3
"""The Windows downloads (scripts/package-windows.sh), checked in a Wine prefix of their own:

  package_test.py ZIP INSTALLER NATIVE_FLIGHTCAP WINE WINESERVER PREFIX

The zip holds the four programs and README.txt (CRLF line ends); every .exe, in the zip and
installed, and the installer itself import only DLLs that every Windows has; each carries its
manifest (per-monitor DPI aware) and version information, and the three programs their icons. The installer
installs silently (/S) into a fresh prefix: the files, the Start-menu entries and the uninstall
entry; the installed flightcap gives the native recorder's hashes; the uninstaller (/S) takes
all of it away again.
"""

import os
import re
import shutil
import subprocess
import sys
import tempfile
import time
import zipfile

PROGRAMS = ("checkerfly", "plasmafly", "mazewalk", "flightcap")
SYSTEM_DLLS = {"kernel32.dll", "user32.dll", "gdi32.dll", "msvcrt.dll", "shell32.dll",
               "bcrypt.dll", "advapi32.dll", "comctl32.dll", "ole32.dll"}
UNINSTALL_KEY = r"HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\FlightDemos"


class Failure(Exception):
    pass


def imports(path):
    dump = subprocess.run(["x86_64-w64-mingw32-objdump", "-p", path], capture_output=True,
                          text=True, check=True).stdout
    return {name.lower() for name in re.findall(r"DLL Name: (\S+)", dump)}


def check_resources(path, label, version, icon):
    """The manifest is kept as its UTF-8 text; the version information and the icon's name in
    UTF-16."""
    data = open(path, "rb").read()
    wanted = {"the manifest's per-monitor DPI awareness": b"<dpiAwareness",
              "PerMonitorV2": b"PerMonitorV2",
              "the version information": "FileVersion\0".encode("utf-16-le"),
              f"version {version}": f"{version}\0".encode("utf-16-le")}
    if icon:
        wanted["the icon (named PROGRAM)"] = "PROGRAM".encode("utf-16-le")
    missing = [what for what, text in wanted.items() if text not in data]
    if missing:
        raise Failure(f"{label} lacks {', '.join(missing)}")


def check_imports(path, label):
    found = imports(path)
    if not found or not found <= SYSTEM_DLLS:
        raise Failure(f"{label} imports {sorted(found - SYSTEM_DLLS) or 'nothing'}")


class Wine:
    def __init__(self, wine, wineserver, prefix):
        self.wine = wine
        self.wineserver = wineserver
        self.env = {**os.environ, "WINEPREFIX": prefix, "WINEDEBUG": "-all",
                    "WINEDLLOVERRIDES": "mscoree,mshtml="}
        self.env.pop("DISPLAY", None)  # nothing here opens a window
        self.drive = os.path.join(prefix, "drive_c")

    def run(self, *command, timeout=120):
        return subprocess.run([self.wine, *command], env=self.env, stdin=subprocess.DEVNULL,
                              capture_output=True, timeout=timeout)

    def end(self):
        subprocess.run([self.wineserver, "-k"], env=self.env, capture_output=True)
        subprocess.run([self.wineserver, "-w"], env=self.env, capture_output=True)


def main(zip_path, installer, native, wine_path, wineserver, prefix):
    # The zip.
    with zipfile.ZipFile(zip_path) as archive, tempfile.TemporaryDirectory() as folder:
        names = archive.namelist()
        top = {name.split("/")[0] for name in names}
        expected = {f"{program}.exe" for program in PROGRAMS} | {"README.txt"}
        inside = {name.split("/", 1)[1] for name in names if "/" in name and name.split("/", 1)[1]}
        if len(top) != 1 or inside != expected:
            raise Failure(f"the zip holds {sorted(names)}")
        archive.extractall(folder)
        root = os.path.join(folder, top.pop())
        version = re.search(r"-(\d+\.\d+\.\d+)-win64", os.path.basename(zip_path)).group(1)
        for program in PROGRAMS:
            check_imports(os.path.join(root, f"{program}.exe"), f"the zip's {program}.exe")
        for program in PROGRAMS:
            check_resources(os.path.join(root, f"{program}.exe"), f"the zip's {program}.exe",
                            version, icon=program != "flightcap")
        readme = open(os.path.join(root, "README.txt"), "rb").read()
        if b"\n" in readme.replace(b"\r\n", b""):
            raise Failure("README.txt has line ends other than CRLF")
    check_imports(installer, "the installer")
    print(f"{zip_path}: {len(names)} entries; the .exe files import only system DLLs")

    # The installer, in a prefix made afresh.
    shutil.rmtree(prefix, ignore_errors=True)
    wine = Wine(wine_path, wineserver, prefix)
    try:
        wine.run("wineboot", "--init")
        result = wine.run(installer, "/S")
        if result.returncode != 0:
            raise Failure(f"the installer ended with status {result.returncode}")
        installed = os.path.join(wine.drive, "Program Files", "Flight demos")
        menu = os.path.join(wine.drive, "ProgramData", "Microsoft", "Windows", "Start Menu",
                            "Programs", "Flight demos")
        for program in PROGRAMS:
            path = os.path.join(installed, f"{program}.exe")
            if not os.path.exists(path):
                raise Failure(f"{program}.exe is not installed in {installed}")
            check_imports(path, f"the installed {program}.exe")
        shortcuts = sorted(os.listdir(menu)) if os.path.isdir(menu) else []
        if shortcuts != ["Uninstall Flight demos.lnk", "checkerfly.lnk", "mazewalk.lnk",
                         "plasmafly.lnk"]:
            raise Failure(f"Start menu entries: {shortcuts}")
        entry = wine.run("reg", "query", UNINSTALL_KEY).stdout.decode(errors="replace")
        if "UninstallString" not in entry or "DisplayName" not in entry:
            raise Failure(f"no uninstall entry: {entry!r}")
        flightcap = os.path.join(installed, "flightcap.exe")
        for scene in PROGRAMS[:3]:
            ours = wine.run(flightcap, scene, "--frames", "500", "--hash").stdout
            theirs = subprocess.run([native, scene, "--frames", "500", "--hash"],
                                    capture_output=True).stdout
            if ours != theirs or not ours:
                raise Failure(f"the installed flightcap's {scene} hashes differ")
        print(f"installed silently: {len(PROGRAMS)} programs, {len(shortcuts)} Start-menu "
              "entries, the uninstall entry; flightcap's hashes right for 3 scenes")

        # The uninstaller copies itself away and runs from there: wait for it to finish.
        wine.run(os.path.join(installed, "Uninstall.exe"), "/S")
        deadline = time.monotonic() + 30
        while os.path.exists(installed) and time.monotonic() < deadline:
            time.sleep(0.2)
        wine.end()
        left = [path for path in (installed, menu) if os.path.exists(path)]
        if left:
            raise Failure(f"left after uninstalling: {left}")
        if wine.run("reg", "query", UNINSTALL_KEY).returncode == 0:
            raise Failure("the uninstall entry is still there")
        print("uninstalled: the files, the Start-menu entries and the uninstall entry are gone")
    finally:
        wine.end()
        shutil.rmtree(prefix, ignore_errors=True)
    return 0


if __name__ == "__main__":
    if len(sys.argv) != 7:
        print(__doc__, file=sys.stderr)
        sys.exit(2)
    try:
        sys.exit(main(*sys.argv[1:]))
    except Failure as failure:
        print(f"FAIL: {failure}")
        sys.exit(1)
