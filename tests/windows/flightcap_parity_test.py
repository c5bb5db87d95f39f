#!/usr/bin/env python3
"""flightcap.exe under Wine against the native flight recorder: the same frames.

  flightcap_parity_test.py WINE_RUN FLIGHTCAP_EXE NATIVE_FLIGHTCAP

For each scene, --frames 500 --hash gives the same lines (LF line ends, no CR), and so does a
600-pass script with motion, buttons and keys; --raw writes the same bytes, under a folder name
outside ASCII; --version says the same; the options Windows lacks the libraries of are refused
with one line and status 2, making nothing, and so are --record and --play at a FLIGHT_PASS_RATE
that is no rate. A run whose standard output fails (a pipe with no reader) leaves no --raw file
and no folder it made.
"""

import os
import subprocess
import sys
import tempfile

SCENES = ("checkerfly", "plasmafly", "mazewalk")


def script_lines():
    """600 passes: turns both ways with odd counts, tilts, each button and button pairs, keys
    other than Esc (presses and releases), an Esc tap released before a sample; Esc at the end."""
    lines = ["# motion, buttons and keys"]
    for k in range(600):
        h = (k * 37) % 23 - 11 if k % 3 else 0
        v = (k * 11) % 9 - 4 if k % 5 == 0 else 0
        buttons = [0, 1, 2, 4, 3, 0, 5, 7][(k // 40) % 8]
        scancode = [0, 0x1E, 0x9E, 0, 0x39, 0xB9, 0x81, 0][(k // 25) % 8] if k % 7 == 0 else 0
        lines.append(f"{h} {v} {buttons} {scancode}")
    lines.append("0 0 0 1")
    return "\n".join(lines) + "\n"


def run(command, **keywords):
    return subprocess.run(command, stdin=subprocess.DEVNULL, capture_output=True, timeout=120,
                          **keywords)


def failed_run_leftovers(wine_run, exe, folder):
    """--raw into a folder the run makes and into one already there, --hash into a pipe whose
    reader has gone."""
    made = os.path.join(folder, "made")
    there = os.path.join(folder, "there")
    os.mkdir(there)
    failures = []
    for target in (made, there):
        reader, writer = os.pipe()
        os.close(reader)
        try:
            result = subprocess.run([wine_run, exe, "mazewalk", "--frames", "2", "--raw", target,
                                     "--hash"], stdin=subprocess.DEVNULL, stdout=writer,
                                    stderr=subprocess.PIPE, timeout=120)
        finally:
            os.close(writer)
        lines = result.stderr.decode(errors="replace").splitlines()
        # A write that fails once the run is under way is the run's failure: status 1.
        if result.returncode != 1 or len(lines) != 1 or "standard output" not in lines[0]:
            failures.append(f"a failing --hash: status {result.returncode}, {lines!r}")
        left = os.listdir(target) if os.path.isdir(target) else None
        if target == made and left is not None:
            failures.append(f"the failed run left the folder it made, holding {left}")
        if target == there and left != []:
            failures.append(f"the failed run left {left} in {target}")
    return failures


def main(wine_run, exe, native):
    failures = []
    with tempfile.TemporaryDirectory() as folder:
        script = os.path.join(folder, "flight.txt")
        with open(script, "w") as out:
            out.write(script_lines())
        for scene in SCENES:
            for label, inputs in (("--frames 500", ["--frames", "500"]),
                                  ("a script", ["--input", script])):
                ours = run([wine_run, exe, scene, *inputs, "--hash"])
                theirs = run([native, scene, *inputs, "--hash"])
                if ours.returncode != 0 or theirs.returncode != 0:
                    failures.append(f"{scene} {label}: status {ours.returncode} (Windows), "
                                    f"{theirs.returncode} (native): {ours.stderr!r}")
                elif b"\r" in ours.stdout:
                    failures.append(f"{scene} {label}: carriage returns in --hash")
                elif ours.stdout != theirs.stdout:
                    failures.append(f"{scene} {label}: the hashes differ")
                else:
                    frames = ours.stdout.count(b"\n")
                    print(f"{scene} {label}: {frames} frames alike")
        # Raw files, byte for byte, in a folder the run makes, named outside ASCII.
        raw_windows = os.path.join(folder, "r\u00e5-\u9ce5")
        raw_native = os.path.join(folder, "native")
        ours = run([wine_run, exe, "mazewalk", "--input", script, "--raw", raw_windows])
        theirs = run([native, "mazewalk", "--input", script, "--raw", raw_native])
        for name in ("palette.bin", "frames.bin", "texture.bin"):
            try:
                same = (open(os.path.join(raw_windows, name), "rb").read()
                        == open(os.path.join(raw_native, name), "rb").read())
            except OSError as error:
                same = False
                failures.append(f"--raw {name}: {error} ({ours.stderr!r})")
            if not same:
                failures.append(f"--raw {name} differs")
        leftovers = [n for n in os.listdir(raw_windows) if n.endswith(".partial")] \
            if os.path.isdir(raw_windows) else []
        if leftovers:
            failures.append(f"--raw left staging files: {leftovers}")
        versions = [run([*command, "--version"]).stdout for command in ((wine_run, exe), (native,))]
        if versions[0] != versions[1] or not versions[0]:
            failures.append(f"--version: {versions!r}")
        for option, arguments, made in (
                ("--png", ["--frames", "2"], os.path.join(folder, "png")),
                ("--gif", ["--frames", "2"], os.path.join(folder, "a.gif")),
                ("--video", ["--frames", "2"], os.path.join(folder, "a.mp4")),
                ("--link", [], script)):
            result = run([wine_run, exe, "checkerfly", *arguments, option, made])
            lines = result.stderr.decode(errors="replace").splitlines()
            if result.returncode != 2 or len(lines) != 1 or option not in lines[0] or \
                    result.stdout:
                failures.append(f"{option}: status {result.returncode}, {lines!r}")
            if made != script and os.path.exists(made):
                failures.append(f"{option}: {made} was made")
        # The window's pass rate is the recorder's own input, checked before any window opens.
        recorded = os.path.join(folder, "recorded.txt")
        for arguments in (["--record", recorded], ["--play", script]):
            result = run([wine_run, exe, "mazewalk", *arguments],
                         env={**os.environ, "FLIGHT_PASS_RATE": "fast\x1b"})
            lines = result.stderr.decode(errors="replace").splitlines()
            if result.returncode != 2 or len(lines) != 1 or "FLIGHT_PASS_RATE" not in lines[0] \
                    or "\\x1b" not in lines[0]:
                failures.append(f"{arguments[0]} at a bad pass rate: status {result.returncode}, "
                                f"{lines!r}")
        if os.path.exists(recorded):
            failures.append("--record at a bad pass rate made its script")
        failures += failed_run_leftovers(wine_run, exe, folder)
    for failure in failures:
        print(f"FAIL: {failure}")
    return 1 if failures else 0


if __name__ == "__main__":
    if len(sys.argv) != 4:
        print(__doc__, file=sys.stderr)
        sys.exit(2)
    sys.exit(main(*sys.argv[1:]))
