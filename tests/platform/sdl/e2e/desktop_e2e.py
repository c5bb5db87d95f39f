#!/usr/bin/env python3
"""End-to-end tests of a desktop program in a real X server (Xvfb).

  desktop_e2e.py flight PROGRAM FLIGHTCAP SCENE
      Flies the program with relative mouse moves, button presses, an Esc tap, window resizes,
      and ends it by holding Esc. Every window screenshot must equal, pixel for pixel, a frame
      that the flight recorder renders for the same inputs; the border must be black; the
      program must end with status 0 and write nothing.
  desktop_e2e.py window-manager PROGRAM FLIGHTCAP SCENE
      Under a window manager (openbox): Alt+Enter to fullscreen and back, the mouse still
      counted; another window takes the focus and the mouse no longer counts; a click into the
      window brings it back, and is no button press of the flight.
  desktop_e2e.py close PROGRAM FLIGHTCAP SCENE CLOSE_REQUEST
      Ends the program with SIGTERM, SIGINT and a window manager's close request in turn:
      each time status 0 and nothing written.
  desktop_e2e.py no-display PROGRAM
      Without a display the program must fail: one line on standard error, non-zero status.

E2E_VERBOSE=1 prints the input placements after each matched screenshot on standard error.
"""

import os
import signal
import subprocess
import sys
import tempfile
import time

from recorded_flight import FlightTracker, Recorder
from window_picture import PictureMismatch, read_xwd, screen_of
from x_session import TestFailure, XSession

# Under vsync the window presents at the display's refresh; Xvfb's is about 60 Hz. A program
# presenting far faster is not in step with any display.
PACED_RATE_LIMIT = 150.0
# The X server's screen, where the program's window opens centred.
SCREEN_WIDTH = 1280
SCREEN_HEIGHT = 1024
VERBOSE = bool(os.environ.get("E2E_VERBOSE"))


class RunningProgram:
    """The real program in the X session, its output kept in files.

    While the test works out what a screenshot shows, the program is stopped (SIGSTOP), so the
    flight the test must follow stays short whatever the machine's load. Its clock counts only
    the time it ran.
    """

    def __init__(self, session, program):
        self.session = session
        self.folder = tempfile.TemporaryDirectory()
        self.stdout = open(os.path.join(self.folder.name, "stdout"), "w+b")
        self.stderr = open(os.path.join(self.folder.name, "stderr"), "w+b")
        self.ran = 0.0
        self.running_since = time.monotonic()
        # SIGINT at its default, as in a terminal, whatever this test inherited.
        self.process = subprocess.Popen(
            [program], env=session.environment(), stdin=subprocess.DEVNULL,
            stdout=self.stdout, stderr=self.stderr,
            preexec_fn=lambda: signal.signal(signal.SIGINT, signal.SIG_DFL))
        self.window = session.window_of(self.process.pid)

    def clock(self):
        """Seconds the program has run."""
        if self.running_since is None:
            return self.ran
        return self.ran + time.monotonic() - self.running_since

    def pause(self):
        if self.running_since is not None and self.alive():
            self.process.send_signal(signal.SIGSTOP)
            self.ran = self.clock()
            self.running_since = None

    def resume(self):
        if self.running_since is None:
            self.process.send_signal(signal.SIGCONT)
            self.running_since = time.monotonic()

    def alive(self):
        return self.process.poll() is None

    def stop(self):
        if self.alive():
            self.process.kill()
            self.process.wait()

    def expect_clean_end(self, timeout, why):
        try:
            status = self.process.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            raise TestFailure(f"{why}: the program did not end within {timeout} s")
        if status != 0:
            raise TestFailure(f"{why}: exit status {status}, expected 0{self.output_note()}")
        if self.written():
            raise TestFailure(f"{why}: the program wrote output{self.output_note()}")

    def written(self):
        return any(os.path.getsize(f.name) for f in (self.stdout, self.stderr))

    def output_note(self):
        text = b""
        for f in (self.stdout, self.stderr):
            f.seek(0)
            text += f.read()
        return f" (output: {text.decode(errors='replace').strip()!r})" if text else ""


class Observer:
    """Takes screenshots and matches them against the recorded flight. Times are the
    program's own clock."""

    def __init__(self, program, tracker):
        self.program = program
        self.tracker = tracker
        self.last_capture = 0.0

    def screenshot(self):
        try:
            return read_xwd(self.program.session.window_image(self.program.window))
        except TestFailure:
            if not self.program.alive():
                raise TestFailure(f"the program ended early{self.program.output_note()}")
            # SDL replaces its first window when the renderer needs one made for OpenGL.
            self.program.window = self.program.session.window_of(self.program.process.pid)
            return read_xwd(self.program.session.window_image(self.program.window))

    def settle(self, what, new_input=None, sent=None, patience=1.0, unmatched_ok=False,
               first=None):
        """Screenshots until one matches; returns the window picture. The program runs again
        when this returns.

        `first` is a screenshot already taken, as (clock when taken, picture). A screenshot that
        shows the input not taken yet, or a window redrawn after a resize that has not presented
        since, is taken again; `unmatched_ok` allows the same for a window that shows no frame
        yet. `patience` is counted in the program's running time.
        """
        deadline = self.program.clock() + patience
        try:
            while True:
                if not self.program.alive():
                    raise TestFailure(f"{what}: the program ended{self.program.output_note()}")
                if first is None:
                    taken, picture = self.program.clock(), None
                else:
                    (taken, picture), first = first, None
                try:
                    if picture is None:
                        picture = self.screenshot()
                    done = self.program.clock()
                    self.program.pause()
                    screen = screen_of(picture)
                    sent_within = (sent or taken) - self.last_capture
                    outcome = self.tracker.observe(screen, done - self.last_capture, new_input,
                                                   sent_within)
                    reason = (f"{what}: the window shows no frame the recorder rendered for "
                              "the inputs")
                except PictureMismatch as mismatch:
                    outcome, reason = "misshapen", f"{what}: {mismatch}"
                except TestFailure as failure:
                    if not unmatched_ok:
                        raise
                    outcome, reason = "unmatched", f"{what}: {failure}"
                if outcome == "matched":
                    self.last_capture = taken
                    if VERBOSE:
                        print(f"{what}: {len(self.tracker.placements)} placements, "
                              f"{self.tracker.describe()}", file=sys.stderr)
                    return picture
                if outcome == "unmatched" and not unmatched_ok:
                    raise TestFailure(f"{reason} (placements: {self.tracker.describe()})")
                if self.program.clock() > deadline:
                    raise TestFailure(f"{reason} after {patience} s ({outcome})")
                self.program.resume()
                time.sleep(0.02)
        finally:
            self.program.resume()

    def send(self, what, new_input, command):
        """Sends one input right after a screenshot, which narrows the passes that can have
        taken it, and matches the window before and after."""
        taken = self.program.clock()
        before = self.screenshot()
        self.program.session.xdotool(*command)
        sent = self.program.clock()
        self.settle(f"before {what}", first=(taken, before))
        time.sleep(max(0.0, sent + 0.06 - self.program.clock()))
        self.settle(what, new_input, sent)


def measure_rate(program, recorder):
    """Passes a second while the mouse is still, from two screenshots 0.4 s apart."""
    tracker = FlightTracker(recorder, max_rate=2.0 * PACED_RATE_LIMIT)
    observer = Observer(program, tracker)
    observer.settle("first frame", patience=10.0, unmatched_ok=True)
    first = (observer.last_capture, min(tracker.placements.values()))
    time.sleep(0.5)
    observer.settle("still flight")
    second = (observer.last_capture, min(tracker.placements.values()))
    rate = (second[1] - first[1]) / (second[0] - first[0])
    if rate > PACED_RATE_LIMIT:
        raise TestFailure(f"{rate:.0f} frames a second: presenting is not paced by vsync")
    return tracker, observer, rate


def fly(program_path, flightcap, scene):
    with XSession(f"{SCREEN_WIDTH}x{SCREEN_HEIGHT}x24") as session:
        program = RunningProgram(session, program_path)
        try:
            recorder = Recorder(flightcap, scene)
            tracker, observer, rate = measure_rate(program, recorder)
            tracker.max_rate = PACED_RATE_LIMIT
            x = session.xdotool

            def send(what, new_input, *command):
                observer.send(what, new_input, command)

            # Relative moves only: in relative mode an absolute move gives no motion. Odd counts
            # check the halving of the horizontal one.
            send("turn right", ("move", 40, 0), "mousemove_relative", "--", "40", "0")
            send("tilt", ("move", 0, -12), "mousemove_relative", "--", "0", "-12")
            send("turn left and tilt", ("move", -25, 9), "mousemove_relative", "--", "-25", "9")
            # Buttons: X numbers them left 1, middle 2, right 3; the mask has right before middle.
            for button, mask in (("1", 1), ("3", 2), ("2", 4)):
                send(f"button {button} down", ("buttons", mask), "mousedown", button)
                time.sleep(0.1)
                send(f"button {button} up", ("buttons", 0), "mouseup", button)

            # An Esc tap shorter than a frame is missed by the once-a-frame keyboard sample.
            x("key", "--delay", "0", "Escape")
            time.sleep(0.25)
            observer.settle("after an Esc tap")

            # Other window shapes: the picture stays 4:3 in the middle, the rest black. Each
            # window stays on the screen, and under the pointer, where the keys go.
            for width, height in ((1200, 720), (640, 600)):
                x("windowmove", program.window, str((SCREEN_WIDTH - width) // 2),
                  str((SCREEN_HEIGHT - height) // 2))
                x("windowsize", program.window, str(width), str(height))
                time.sleep(0.1)
                picture = observer.settle(f"window resized to {width}x{height}", patience=2.0)
                if (picture.width, picture.height) != (width, height):
                    raise TestFailure(f"window is {picture.width}x{picture.height} after "
                                      f"resizing to {width}x{height}")

            try:
                x("keydown", "Escape")
                program.expect_clean_end(5.0, "Esc held")
            finally:
                if session.server.poll() is None:
                    session.run("xdotool", "keyup", "Escape", check=False)
            print(f"{scene}: {rate:.1f} frames a second, {recorder.runs} recorded flights; "
                  f"inputs placed at passes "
                  f"{[placed[0] for placed in next(iter(tracker.placements))]}")
        finally:
            program.stop()


def window_manager(program_path, flightcap, scene):
    with XSession(f"{SCREEN_WIDTH}x{SCREEN_HEIGHT}x24") as session:
        # A window mapped while the window manager starts can stay unmapped for good: start
        # the program only once openbox runs its start-up command.
        scratch = tempfile.TemporaryDirectory()
        ready = os.path.join(scratch.name, "ready")
        helpers = [subprocess.Popen(["openbox", "--startup", f"touch {ready}"],
                                    env=session.environment(), stdin=subprocess.DEVNULL,
                                    stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)]
        program = None
        try:
            def active_window():
                return session.run("xdotool", "getactivewindow", check=False).decode().strip()

            def wait_for(what, condition):
                deadline = time.monotonic() + 5
                while not condition():
                    if time.monotonic() > deadline:
                        raise TestFailure(f"{what} did not happen within 5 s")
                    time.sleep(0.05)

            wait_for("the window manager starting", lambda: os.path.exists(ready))
            program = RunningProgram(session, program_path)
            recorder = Recorder(flightcap, scene)
            tracker, observer, _ = measure_rate(program, recorder)
            tracker.max_rate = PACED_RATE_LIMIT
            x = session.xdotool

            wait_for("the window manager focusing the window",
                     lambda: active_window() == program.window)
            observer.send("turn", ("move", 30, 0), ("mousemove_relative", "--", "30", "0"))

            for what, size in (("fullscreen", (SCREEN_WIDTH, SCREEN_HEIGHT)),
                               ("windowed again", (960, 720))):
                x("key", "alt+Return")
                time.sleep(0.3)
                picture = observer.settle(what, patience=2.0)
                if (picture.width, picture.height) != size:
                    raise TestFailure(f"{what}: the window is {picture.width}x{picture.height}")
                observer.send(f"turn when {what}", ("move", -10, 4),
                              ("mousemove_relative", "--", "-10", "4"))

            # Another window takes the focus: the pointer is let go, and its motion is not the
            # flight's.
            helpers.append(subprocess.Popen(["xlogo", "-geometry", "100x100+1170+10"],
                                            env=session.environment(), stdin=subprocess.DEVNULL,
                                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL))
            wait_for("another window taking the focus",
                     lambda: active_window() not in ("", program.window))
            x("mousemove_relative", "--", "24", "0")
            time.sleep(0.1)
            observer.settle("motion while another window has the focus")

            # A click into the window takes the pointer back; the click itself is not a button
            # press of the flight.
            x("mousemove", "--window", program.window, "480", "360")
            time.sleep(0.1)
            observer.settle("pointer over the window without the focus")
            x("mousedown", "1")
            wait_for("the click focusing the window", lambda: active_window() == program.window)
            time.sleep(0.1)
            observer.settle("the button that focused the window held")
            x("mouseup", "1")
            time.sleep(0.05)
            observer.settle("the button that focused the window let go")
            observer.send("turn after the click", ("move", -30, 0),
                          ("mousemove_relative", "--", "-30", "0"))
            observer.send("button 1 down after the click", ("buttons", 1), ("mousedown", "1"))
            time.sleep(0.1)
            observer.send("button 1 up after the click", ("buttons", 0), ("mouseup", "1"))

            try:
                x("keydown", "Escape")
                program.expect_clean_end(5.0, "Esc held")
            finally:
                session.run("xdotool", "keyup", "Escape", check=False)
            print(f"{scene}: fullscreen and back, focus lost and regained; inputs placed at "
                  f"passes {[placed[0] for placed in next(iter(tracker.placements))]}")
        finally:
            if program is not None:
                program.stop()
            for helper in helpers:
                helper.terminate()
                helper.wait()


def close(program_path, flightcap, scene, close_request):
    with XSession(f"{SCREEN_WIDTH}x{SCREEN_HEIGHT}x24") as session:
        for how in ("SIGTERM", "SIGINT", "close request"):
            program = RunningProgram(session, program_path)
            try:
                tracker = FlightTracker(Recorder(flightcap, scene), 2.0 * PACED_RATE_LIMIT)
                observer = Observer(program, tracker)
                observer.settle("first frame", patience=10.0, unmatched_ok=True)
                if how == "close request":
                    session.run(close_request, program.window)
                else:
                    program.process.send_signal(getattr(signal, how))
                program.expect_clean_end(5.0, how)
            finally:
                program.stop()
        print(f"{scene}: ends with status 0 on SIGTERM, SIGINT and a close request")


def no_display(program_path):
    base = {name: value for name, value in os.environ.items()
            if name not in ("DISPLAY", "WAYLAND_DISPLAY", "WAYLAND_SOCKET")
            and not name.startswith("SDL_")}
    # A display number that no server holds: no socket and no lock file.
    free = next(n for n in range(400, 1000)
                if not os.path.exists(f"/tmp/.X11-unix/X{n}") and not os.path.exists(f"/tmp/.X{n}-lock"))
    for label, env in (("no DISPLAY", base), ("no server at the DISPLAY", {**base, "DISPLAY": f":{free}"})):
        result = subprocess.run([program_path], env=env, stdin=subprocess.DEVNULL,
                                capture_output=True, timeout=20)
        lines = result.stderr.decode(errors="replace").splitlines()
        if result.returncode == 0:
            raise TestFailure(f"{label}: exit status 0, expected a failure")
        if len(lines) != 1 or not lines[0].strip():
            raise TestFailure(f"{label}: standard error is not one line: {lines!r}")
        if result.stdout:
            raise TestFailure(f"{label}: wrote to standard output: {result.stdout!r}")
        print(f"{label}: status {result.returncode}: {lines[0]}")


def main(arguments):
    modes = {"flight": (fly, 3), "window-manager": (window_manager, 3), "close": (close, 4),
             "no-display": (no_display, 1)}
    if not arguments or arguments[0] not in modes or len(arguments) != modes[arguments[0]][1] + 1:
        print(__doc__, file=sys.stderr)
        return 2
    try:
        modes[arguments[0]][0](*arguments[1:])
    except TestFailure as failure:
        print(f"FAIL: {failure}")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
