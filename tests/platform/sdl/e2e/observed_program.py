"""The real program running in an X session, and the screenshots of its window matched against
the flight recorder's frames."""

import os
import signal
import subprocess
import sys
import tempfile
import time

from recorded_flight import FlightTracker
from window_picture import PictureMismatch, read_xwd, screen_of
from x_session import TestFailure

# The pass clock keeps a program at 70 passes a second. A program presenting far faster is not
# paced at all.
PACED_RATE_LIMIT = 150.0
VERBOSE = bool(os.environ.get("E2E_VERBOSE"))
# What starts a program: nothing for a program of this system, a Wine wrapper for a Windows one
# (use_runner).
RUNNER = []
# Under Wine a screenshot can catch the window between two frames (Wine hands its window's
# pixels to the X server through shared memory, which the next frame may overwrite before the
# server has read it), and a loaded machine slows Wine's windows down: there a screenshot that
# shows no frame is taken again, and the patience is longer. Set by use_runner.
RETAKE_UNMATCHED = False
PATIENCE_FACTOR = 1.0


def use_runner(wrapper):
    """Starts every program through `wrapper`, a Windows program under Wine, with the allowances
    Wine's windows need."""
    global RUNNER, RETAKE_UNMATCHED, PATIENCE_FACTOR
    RUNNER = [wrapper]
    RETAKE_UNMATCHED = True
    PATIENCE_FACTOR = 3.0


def end_runner_server():
    """A Wine prefix's server and its desktop process belong to the X display they started on:
    each program under Wine starts with the prefix's server ended (wine_run.sh --end-server)."""
    if RUNNER:
        subprocess.run([*RUNNER, "--end-server"], stdin=subprocess.DEVNULL,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=30)


class RunningProgram:
    """The real program in the X session, its output kept in files.

    While the test works out what a screenshot shows, the program is stopped (SIGSTOP), so the
    flight the test must follow stays short whatever the machine's load. Its clock counts only
    the time it ran.
    """

    def __init__(self, session, program, arguments=(), environment=None):
        self.session = session
        self.folder = tempfile.TemporaryDirectory()
        self.stdout = open(os.path.join(self.folder.name, "stdout"), "w+b")
        self.stderr = open(os.path.join(self.folder.name, "stderr"), "w+b")
        self.ran = 0.0
        self.running_since = time.monotonic()
        end_runner_server()
        # SIGINT at its default, as in a terminal, whatever this test inherited.
        self.process = subprocess.Popen(
            [*RUNNER, program, *arguments], env={**session.environment(), **(environment or {})},
            stdin=subprocess.DEVNULL,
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

    def cpu_seconds(self):
        """CPU time the program has used, user and system."""
        with open(f"/proc/{self.process.pid}/stat") as stat:
            fields = stat.read().rsplit(")", 1)[1].split()
        return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")

    def threads(self):
        with open(f"/proc/{self.process.pid}/status") as status:
            return next(int(line.split()[1]) for line in status if line.startswith("Threads:"))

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
        deadline = self.program.clock() + patience * PATIENCE_FACTOR
        unmatched_ok = unmatched_ok or RETAKE_UNMATCHED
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


def measure_rate(program, recorder, interval=0.5):
    """Passes a second while the mouse is still, from two screenshots `interval` s apart.

    A paced program that the machine held back catches up in a burst of passes, which one short
    interval can take for an unpaced one; an unpaced program is fast in every interval, so a fast
    first interval is measured once more before it counts."""
    tracker = FlightTracker(recorder, max_rate=2.0 * PACED_RATE_LIMIT)
    observer = Observer(program, tracker)
    observer.settle("first frame", patience=10.0, unmatched_ok=True)
    for attempt in range(2):
        first = (observer.last_capture, min(tracker.placements.values()))
        time.sleep(interval)
        observer.settle("still flight")
        second = (observer.last_capture, min(tracker.placements.values()))
        rate = (second[1] - first[1]) / (second[0] - first[0])
        if rate <= PACED_RATE_LIMIT:
            break
    if rate > PACED_RATE_LIMIT:
        raise TestFailure(f"{rate:.0f} frames a second: presenting is not paced by vsync")
    return tracker, observer, rate
