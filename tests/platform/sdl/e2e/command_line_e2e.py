#!/usr/bin/env python3
"""The desktop programs' command line, in a real X server (Xvfb).

  command_line_e2e.py table PROGRAM
      Good and bad command lines: --help and --version print and end with status 0; each bad
      option or value ends with status 2 and one line on standard error naming it, with the
      same result without any display, so no window was ever opened for it; the options that
      start a flight open a window (--pass-rate in place of a FLIGHT_PASS_RATE that is no rate).
  command_line_e2e.py sizes PROGRAM FLIGHTCAP SCENE
      --window, --scale and --fullscreen: the window has the size asked for and shows the
      flight recorder's frames, every pixel exact.
  command_line_e2e.py screenshot PROGRAM FLIGHTCAP SCENE
      F12 writes PROGRAM-YYYYMMDD-HHMMSS-PASS.png into XDG_PICTURES_DIR (made where missing) and
      names it in one line on standard output: the same bytes as the flight recorder's --png
      of that pass. The flight goes on as before: later frames still match, and Esc ends it.
  command_line_e2e.py identity PROGRAM ICON_PNG DESKTOP_FILE
      The window's _NET_WM_ICON, read back with xprop, is the build's icon ICON_PNG pixel for
      pixel, and its WM_CLASS is the StartupWMClass of the program's menu entry DESKTOP_FILE.
"""

import os
import re
import subprocess
import sys
import tempfile
import time

from observed_program import RunningProgram, measure_rate
from recorded_flight import Recorder
from x_session import TestFailure, XSession, run_modes

SCREEN_WIDTH = 1280
SCREEN_HEIGHT = 1024


def run(program, arguments, environment):
    result = subprocess.run([program, *arguments], env=environment, stdin=subprocess.DEVNULL,
                            capture_output=True, timeout=20)
    return (result.returncode, result.stdout.decode(errors="replace"),
            result.stderr.decode(errors="replace"))


def without_display():
    return {name: value for name, value in os.environ.items()
            if name not in ("DISPLAY", "WAYLAND_DISPLAY", "WAYLAND_SOCKET")
            and not name.startswith("SDL_")}


def table(program):
    name = os.path.basename(program)
    hint = f"; {name} --help lists the options"
    refusals = [
        (["--bogus"], 'unknown option "--bogus"'),
        (["-geometry", "640x480"], 'unknown option "-geometry"'),
        (["-h"], 'unknown option "-h"'),
        (["foo"], 'unexpected argument "foo": the program takes only options'),
        (["--fullscreen=yes"], "--fullscreen takes no value"),
        (["--window"], "--window needs a value"),
        (["--window", "640"], '--window takes WIDTHxHEIGHT, each a whole number from 1 to 16384 '
                              '(not "640")'),
        (["--window=0x480"], '--window takes WIDTHxHEIGHT, each a whole number from 1 to 16384 '
                             '(not "0x480")'),
        (["--window", "16385x480"], "--window takes WIDTHxHEIGHT, each a whole number from 1 "
                                    'to 16384 (not "16385x480")'),
        (["--window", "+640x480"], "--window takes WIDTHxHEIGHT, each a whole number from 1 "
                                   'to 16384 (not "+640x480")'),
        (["--scale", "0"], '--scale takes a whole number from 1 to 16 (not "0")'),
        (["--scale=17"], '--scale takes a whole number from 1 to 16 (not "17")'),
        (["--scale", "2.5"], '--scale takes a whole number from 1 to 16 (not "2.5")'),
        (["--pass-rate", "0"], "--pass-rate takes a whole number of passes a second from 1 to "
                               '1000, or "display" (not "0")'),
        (["--pass-rate="], "--pass-rate takes a whole number of passes a second from 1 to "
                           '1000, or "display" (not "")'),
        (["--pass-rate", "fast\nx"], "--pass-rate takes a whole number of passes a second "
                                     'from 1 to 1000, or "display" (not "fast?x")'),
        (["--pass-rate", "35", "--pass-rate", "70"], "--pass-rate is given twice"),
        (["--fullscreen", "--scale", "2"], "--fullscreen and --scale do not combine: choose "
                                           "one way to start"),
        (["--window", "640x480", "--fullscreen"], "--window and --fullscreen do not combine: "
                                                  "choose one way to start"),
        (["--scale", "2", "--scale", "3"], "--scale is given twice"),
        (["--bogus", "--help"], 'unknown option "--bogus"'),
    ]
    with XSession(f"{SCREEN_WIDTH}x{SCREEN_HEIGHT}x24") as session:
        for label, environment in (("Xvfb", session.environment()),
                                   ("no display", without_display())):
            for arguments, message in refusals:
                status, out, err = run(program, arguments, environment)
                if (status, out, err) != (2, "", f"{name}: {message}{hint}\n"):
                    raise TestFailure(f"{label}, {arguments}: status {status}, standard output "
                                      f"{out!r}, standard error {err!r}; expected status 2 and "
                                      f"{message!r}")

            status, out, err = run(program, ["--version"], environment)
            if (status, err) != (0, "") or out != f"{name} 1.0.0\n":
                raise TestFailure(f"{label}, --version: status {status}, {out!r}, {err!r}")
            for arguments in (["--help"], ["--scale", "2", "--help"]):
                status, out, err = run(program, arguments, environment)
                if status != 0 or err or not out.startswith(f"Usage: {name} "):
                    raise TestFailure(f"{label}, {arguments}: status {status}, {err!r}, "
                                      f"{out[:80]!r}")
                for needed in ("--fullscreen", "--window WIDTHxHEIGHT", "--scale K",
                               "--pass-rate N|display", "FLIGHT_PASS_RATE", "F12", "Esc",
                               f"flightcap {name} --record FILE", "flightcap --link FILE",
                               "EXIT STATUS"):
                    if needed not in out:
                        raise TestFailure(f"{label}, --help does not mention {needed!r}")

        # Options that start a flight open the window. --pass-rate takes the place of the
        # setting, so one that is no rate is not even read.
        for arguments, environment in ((["--pass-rate", "35"], {"FLIGHT_PASS_RATE": "fast"}),
                                       (["--pass-rate=display", "--scale=1"], {}),
                                       (["--window", "400x300", "--pass-rate", "1000"], {})):
            program_run = RunningProgram(session, program, arguments, environment)
            program_run.stop()
            if program_run.written():
                raise TestFailure(f"{arguments}: wrote {program_run.output_note()}")
        status, out, err = run(program, ["--scale", "2"],
                               {**session.environment(), "FLIGHT_PASS_RATE": "fast"})
        if status != 1 or "FLIGHT_PASS_RATE" not in err or err.count("\n") != 1:
            raise TestFailure(f"--scale 2 with FLIGHT_PASS_RATE=fast: status {status}, {err!r}")
    print(f"{name}: {len(refusals)} refusals alike with and without a display; --help, "
          "--version and the flying options as they should")


class WindowManager:
    """openbox on the session, which fullscreen needs: without a window manager nothing acts on
    a window's request to fill the screen."""

    def __init__(self, session):
        self.session = session
        self.scratch = tempfile.TemporaryDirectory()
        self.process = None

    def __enter__(self):
        # A window mapped while the window manager starts can stay unmapped for good: programs
        # start only once openbox runs its start-up command.
        ready = os.path.join(self.scratch.name, "ready")
        self.process = subprocess.Popen(["openbox", "--startup", f"touch {ready}"],
                                        env=self.session.environment(), stdin=subprocess.DEVNULL,
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        deadline = time.monotonic() + 5
        while not os.path.exists(ready):
            if time.monotonic() > deadline or self.process.poll() is not None:
                self.__exit__()
                raise TestFailure("the window manager did not start within 5 s")
            time.sleep(0.05)
        return self

    def __exit__(self, *exc):
        self.process.terminate()
        self.process.wait()
        return False


def sizes(program, flightcap, scene):
    # Sizes where no window pixel's centre falls on a screen pixel's edge (see window_picture),
    # one 4:3 and one taller, with black above and below the picture.
    cases = ((["--scale", "2"], (640, 480)), (["--window", "512x600"], (512, 600)),
             (["--fullscreen"], (SCREEN_WIDTH, SCREEN_HEIGHT)), (["--scale=1"], (320, 240)))
    with XSession(f"{SCREEN_WIDTH}x{SCREEN_HEIGHT}x24") as session, WindowManager(session):
        for arguments, size in cases:
            running = RunningProgram(session, program, arguments)
            try:
                _, observer, _ = measure_rate(running, Recorder(flightcap, scene), interval=0.2)
                picture = observer.screenshot()
                if (picture.width, picture.height) != size:
                    raise TestFailure(f"{arguments}: the window is {picture.width}x"
                                      f"{picture.height}, expected {size[0]}x{size[1]}")
                observer.settle(f"{arguments}, at its size")
            finally:
                running.stop()
            print(f"{scene} {' '.join(arguments)}: a {size[0]}x{size[1]} window showing the "
                  "recorder's frames")


def screenshot(program, flightcap, scene):
    scratch = tempfile.TemporaryDirectory()
    pictures = os.path.join(scratch.name, "Pictures", "flights")
    with XSession(f"{SCREEN_WIDTH}x{SCREEN_HEIGHT}x24") as session:
        running = RunningProgram(session, program, environment={"XDG_PICTURES_DIR": pictures})
        try:
            tracker, observer, _ = measure_rate(running, Recorder(flightcap, scene), interval=0.2)
            session.xdotool("key", "F12")
            deadline = time.monotonic() + 10
            while True:
                running.stdout.seek(0)
                lines = running.stdout.read().decode(errors="replace").splitlines()
                if lines or time.monotonic() > deadline:
                    break
                time.sleep(0.05)
            match = re.fullmatch(rf"{scene}: screenshot of pass (\d+): (.+)", lines[0]) \
                if len(lines) == 1 else None
            if not match:
                raise TestFailure(f"F12: standard output {lines!r}, expected one line naming "
                                  "the screenshot")
            pass_number, path = int(match[1]), match[2]
            name = os.path.basename(path)
            if (os.path.dirname(path) != pictures or
                    not re.fullmatch(rf"{scene}-\d{{8}}-\d{{6}}-{pass_number:05d}\.png", name)):
                raise TestFailure(f"F12 wrote {path}, expected {pictures}/{scene}-YYYYMMDD-"
                                  f"HHMMSS-{pass_number:05d}.png")
            frames = os.path.join(scratch.name, "frames")
            subprocess.run([flightcap, scene, "--frames", str(pass_number + 1), "--png", frames,
                            "--shots", str(pass_number)], check=True, capture_output=True)
            with open(path, "rb") as saved, \
                    open(os.path.join(frames, f"frame-{pass_number:05d}.png"), "rb") as made:
                if saved.read() != made.read():
                    raise TestFailure(f"F12's picture of pass {pass_number} differs from "
                                      "flightcap --png of that pass")
            # The key reached the program, which flies on as before.
            observer.send("turn after F12", ("move", 20, 0),
                          ("mousemove_relative", "--", "20", "0"))
            session.xdotool("keydown", "Escape")
            try:
                status = running.process.wait(timeout=5)
            finally:
                session.run("xdotool", "keyup", "Escape", check=False)
            if status != 0 or os.path.getsize(running.stderr.name):
                raise TestFailure(f"after F12: status {status}{running.output_note()}")
        finally:
            running.stop()
    print(f"{scene}: F12 at pass {pass_number} wrote {name}, flightcap's frame of the pass")


def icon_argb(icon_png):
    """The icon's width, height and pixels as _NET_WM_ICON holds them (A, R, G, B in a word),
    read with Debian's python3-pil."""
    script = ("import sys; from PIL import Image; i = Image.open(sys.argv[1]).convert('RGBA'); "
              "print(i.width, i.height, *[a << 24 | r << 16 | g << 8 | b "
              "for r, g, b, a in i.getdata()])")
    numbers = subprocess.run(["/usr/bin/python3", "-c", script, icon_png], check=True,
                             capture_output=True, text=True).stdout.split()
    return [int(number) for number in numbers]


def identity(program, icon_png, desktop_file):
    with open(desktop_file, encoding="utf-8") as entry:
        wm_class = next((line.strip().split("=", 1)[1] for line in entry
                         if line.startswith("StartupWMClass=")), None)
    if wm_class is None:
        raise TestFailure(f"{desktop_file} has no StartupWMClass")
    expected_icon = icon_argb(icon_png)
    with XSession(f"{SCREEN_WIDTH}x{SCREEN_HEIGHT}x24") as session:
        running = RunningProgram(session, program)
        try:
            # Every number of the icon, in place of xprop's picture of it.
            text = session.run("xprop", "-id", running.window, "-f", "_NET_WM_ICON", "32c",
                               " = $0+", "WM_CLASS", "_NET_WM_ICON").decode()
        finally:
            running.stop()
    class_line = next((line for line in text.splitlines() if line.startswith("WM_CLASS")), "")
    if class_line != f'WM_CLASS(STRING) = "{wm_class}", "{wm_class}"':
        raise TestFailure(f"WM_CLASS is {class_line!r}, the menu entry's class {wm_class!r}")
    icon_text = text[text.index("_NET_WM_ICON"):] if "_NET_WM_ICON(CARDINAL)" in text else ""
    icon = [int(number) for number in re.findall(r"\b\d+\b", icon_text.split("=", 1)[-1])]
    if icon != expected_icon:
        raise TestFailure(f"_NET_WM_ICON is not the build's icon {icon_png}: "
                          f"{icon[:2] or text.strip()[:120]!r} against {expected_icon[:2]}")
    print(f"{os.path.basename(program)}: WM_CLASS {wm_class!r} as its menu entry; "
          f"_NET_WM_ICON the {expected_icon[0]}x{expected_icon[1]} icon, every pixel")


def main(arguments):
    modes = {"table": (table, 1), "sizes": (sizes, 3), "screenshot": (screenshot, 3),
             "identity": (identity, 3)}
    return run_modes(__doc__, modes, arguments)


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
