"""The frames the flight recorder renders for a sequence of inputs, and the search for the
inputs that explain what a real program's window showed.

A real program takes each input at a pass that depends on timing. An input is a mouse move
(counted in full by one reading) or a new button mask (held from one reading on). For every
pass the timing allows, the recorder flies the inputs so far plus the new one at that pass; the
placements whose frames match the window's screenshot are kept, and the next input is placed
after them. The motion of a pass is the sum of the moves taken in it, so several moves may share
one pass.

A Replay is the other way round: the frames of a script the test already has (one a program
recorded, or one it plays), and the pass each screenshot of the window shows.
"""

import math
import os
import sys
import tempfile

from x_session import TestFailure

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "../../../support"))
from flightcap_files import (FlightcapFailed, fly_raw, frame_count, read_frames,  # noqa: E402
                             read_palette, widened, write_input_script)

# The scan code of Esc, which ends a recording.
ESC = 1


class RecordedRun:
    """Frames first..last of one flight, each as the palette indices of its pixels with every
    index replaced by the first index of the same colour, so equal colours compare equal."""

    def __init__(self, folder, first, same_colour):
        self.first = first
        self.same_colour = same_colour
        self.frames = read_frames(folder, first)

    def colours(self, k):
        return self.frames[k - self.first].translate(self.same_colour)


class Recorder:
    def __init__(self, flightcap, scene):
        self.flightcap = flightcap
        self.scene = scene
        self.runs = 0
        # The palette never changes: each window colour, and the first index that shows it.
        self.index_of_colour = None
        self.same_colour = None
        # Flights are many and short-lived: keep them in memory where the system offers it.
        self.scratch = "/dev/shm" if os.path.isdir("/dev/shm") else None

    def colours_of(self, screen):
        """A screenshot's screen (R, G, B bytes) in the form of RecordedRun.colours, or None
        where it shows a colour that is not in the palette."""
        index_of = self.index_of_colour
        indices = [index_of.get(screen[i:i + 3]) for i in range(0, len(screen), 3)]
        return None if None in indices else bytes(indices)

    def fly(self, inputs, passes, first=0):
        """Flies `passes` passes with the inputs, (pass, "move", h, v) or (pass, "buttons", mask),
        and keeps the frames from pass `first` on."""
        motion = [[0, 0] for _ in range(passes)]
        buttons = [0] * passes
        for placed in sorted(inputs, key=lambda i: i[0]):
            k, kind = placed[0], placed[1]
            if k >= passes:
                continue
            if kind == "move":
                motion[k][0] += placed[2]
                motion[k][1] += placed[3]
            else:
                buttons[k:] = [placed[2]] * (passes - k)
        with tempfile.TemporaryDirectory(dir=self.scratch) as folder:
            script = os.path.join(folder, "input.txt")
            write_input_script(script, [(h, v, mask, 0) for (h, v), mask in zip(motion, buttons)])
            raw = os.path.join(folder, "raw")
            try:
                fly_raw(self.flightcap, self.scene, raw, "--input", script)
            except FlightcapFailed as failure:
                raise TestFailure(str(failure))
            self.runs += 1
            if self.same_colour is None:
                self.learn_palette(raw)
            return RecordedRun(raw, first, self.same_colour)

    def learn_palette(self, raw_folder):
        """Takes the palette of a flight written with --raw, for colours_of; returns the
        same-colour map that RecordedRun takes."""
        self.index_of_colour = {}
        shown = widened(read_palette(raw_folder))
        same = bytearray(256)
        for i in range(256):
            same[i] = self.index_of_colour.setdefault(shown[3 * i:3 * i + 3], i)
        self.same_colour = bytes(same)
        return self.same_colour


class Replay:
    """The frames flightcap renders for an input script, `--input SCRIPT --raw`, written into a
    folder of their own in `folder`: how many passes it flew, and which of them a screenshot's
    screen (R, G, B bytes, as window_picture.screen_of gives it) shows."""

    def __init__(self, flightcap, scene, script, folder):
        self.script = script
        self.raw = os.path.join(folder, os.path.basename(script) + ".raw")
        try:
            fly_raw(flightcap, scene, self.raw, "--input", script)
        except FlightcapFailed as failure:
            raise TestFailure(f"replaying {script} failed: {failure}")
        self.passes = frame_count(self.raw)
        self.recorder = Recorder(flightcap, scene)
        self._passes_of = None

    def passes_of(self):
        """For each frame of the replay, the passes that show it."""
        if self._passes_of is None:
            run = RecordedRun(self.raw, 0, self.recorder.learn_palette(self.raw))
            self._passes_of = {}
            for k in range(self.passes):
                self._passes_of.setdefault(run.colours(k), []).append(k)
        return self._passes_of

    def all_different(self):
        """Whether every pass has a frame of its own."""
        return len(self.passes_of()) == self.passes

    def passes_showing(self, screen):
        """The passes, lowest first, whose frame the screen shows; none where it shows a colour
        that no palette entry has."""
        passes_of = self.passes_of()
        colours = self.recorder.colours_of(screen)
        return passes_of.get(colours, []) if colours is not None else []

    def passes_shown(self, screens):
        """The pass each screen shows, for screenshots taken in this order: the first pass that
        it shows at or after the one the screenshot before showed."""
        shown = []
        earliest = 0
        for n, screen in enumerate(screens):
            matches = self.passes_showing(screen)
            later = [k for k in matches if k >= earliest]
            if not later:
                raise TestFailure(f"screenshot {n} equals no frame of the replay from pass "
                                  f"{earliest} on (it equals passes {matches[:5]})")
            earliest = later[0]
            shown.append(earliest)
        return shown


def check_recorded_script(passes, what):
    """A recording's script (read_input_script's passes) holds passes and ends at its first
    Esc."""
    if passes is None:
        raise TestFailure(f"{what}: the script is not lines of four integers")
    if not passes:
        raise TestFailure(f"{what}: the script holds no pass")
    escapes = [k for k, step in enumerate(passes) if step[3] == ESC]
    if escapes != [len(passes) - 1]:
        raise TestFailure(f"{what}: Esc is read at passes {escapes[:5]}, expected only the last "
                          f"({len(passes) - 1})")


class FlightTracker:
    """The input placements that explain every screenshot so far.

    Each placement maps a tuple of placed inputs to the lowest pass whose frame the last
    screenshot can have shown; the real program's next input is taken at that pass or later.
    """

    MAX_PLACEMENTS = 64

    def __init__(self, recorder, max_rate):
        self.recorder = recorder
        self.max_rate = max_rate  # passes a second, an upper bound
        self.placements = {(): 0}

    def reach(self, elapsed):
        return math.ceil(elapsed * self.max_rate) + 2

    def observe(self, screen, elapsed, new_input=None, sent_within=0.0):
        """Matches a screenshot taken `elapsed` seconds after the previous matched one.

        new_input, ("move", h, v) or ("buttons", mask), was sent since then and had been sent
        `sent_within` seconds after it; or None. Returns "matched" (the placements are updated),
        "pending" (the window does not show the input's effect yet) or "unmatched".
        """
        found = {}
        pending = False
        colours = None
        for inputs, shown in self.placements.items():
            last = shown + self.reach(elapsed)
            base = self.recorder.fly(inputs, last + 1, shown)
            if colours is None:
                colours = self.recorder.colours_of(screen)
                if colours is None:
                    return "unmatched"
            base_matches = [k for k in range(shown, last + 1) if base.colours(k) == colours]
            if new_input is None:
                if base_matches:
                    found[inputs] = min(found.get(inputs, base_matches[0]), base_matches[0])
                continue
            if base_matches:
                pending = True
                continue
            earliest = max([shown] + [placed[0] for placed in inputs])
            latest = min(last, shown + self.reach(sent_within))
            for k_input in range(earliest, latest + 1):
                placed = inputs + ((k_input,) + tuple(new_input),)
                run = self.recorder.fly(placed, last + 1, shown)
                # Frames up to the input's pass are the base run's, which did not match.
                k = next((k for k in range(max(shown, k_input + 1), last + 1)
                          if run.colours(k) == colours), None)
                if k is not None:
                    found[placed] = k
                    # A tilt only moves the horizon, which nothing but the drawing reads: once
                    # it shows, where it was taken makes no difference to any later frame.
                    if new_input[0] == "move" and new_input[1] == 0:
                        break
        if found:
            if len(found) > self.MAX_PLACEMENTS:
                raise TestFailure(f"{len(found)} input placements explain the screenshots; "
                                  "the test cannot tell them apart")
            self.placements = found
            return "matched"
        return "pending" if pending else "unmatched"

    def describe(self):
        return "; ".join(f"{list(inputs)} showing pass {shown}+"
                         for inputs, shown in list(self.placements.items())[:3])
