#!/usr/bin/env python3
"""flightcap.exe --record and --play in the Win32 window, under Wine and Xvfb.

  record_play_e2e.py WINE_RUN FLIGHTCAP_EXE NATIVE_FLIGHTCAP SCENE

--record: a flight steered by relative moves and a button, ended by Esc held (status 0,
nothing written); the script holds the moves and the button that were sent, ends at its first
Esc, and the native recorder's replay of it shows the window's last screenshot. --play: a
steered script shown in the window while the mouse and keys meddle; every screenshot is one of
the script's frames, in order, and the replay ends by itself with status 0.

Under Wine a screenshot can catch the window between two frames: such a one is taken again.
"""

import os
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)),
                                "..", "platform", "sdl", "e2e"))

import observed_program  # noqa: E402
from observed_program import Observer, RunningProgram  # noqa: E402
from playing_e2e import write_steered_script  # noqa: E402
from recorded_flight import Replay, check_recorded_script  # noqa: E402
from window_picture import PictureMismatch, screen_of  # noqa: E402
from x_session import TestFailure, XSession, run_check  # noqa: E402

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from flightcap_files import read_input_script  # noqa: E402

MOVES = ((40, 0), (0, -12), (-25, 9), (7, 3))
LEFT_BUTTON = 1


def first_pass_showing(replay, picture):
    """The first pass whose frame the window picture shows, or None."""
    try:
        return (replay.passes_showing(screen_of(picture)) or [None])[0]
    except PictureMismatch:
        return None


def matching(observer, replay, tries=10):
    """The pass whose frame a screenshot shows, retaken where it shows none."""
    for _ in range(tries):
        k = first_pass_showing(replay, observer.screenshot())
        if k is not None:
            return k
        time.sleep(0.02)
    return None


def record(session, exe, native, scene, folder):
    script = os.path.join(folder, "recorded.txt")
    program = RunningProgram(session, exe, (scene, "--record", script))
    x = session.xdotool
    try:
        time.sleep(0.5)
        # Wine's first motion after start comes with the pointer's place in the window: a first
        # absolute move to the corner makes that nothing.
        x("mousemove", "--window", program.window, "0", "0")
        time.sleep(0.2)
        for h, v in MOVES:
            x("mousemove_relative", "--", str(h), str(v))
            time.sleep(0.1)
        x("mousedown", "1")
        time.sleep(0.2)
        x("mouseup", "1")
        time.sleep(0.3)
        program.pause()
        picture = Observer(program, None).screenshot()
        program.resume()
        try:
            x("keydown", "Escape")
            program.expect_clean_end(10.0, "a recording ended by Esc held")
        finally:
            session.run("xdotool", "keyup", "Escape", check=False)
    finally:
        program.stop()
    passes = read_input_script(script)
    check_recorded_script(passes, "Esc held")
    sent = (sum(h for h, _ in MOVES), sum(v for _, v in MOVES))
    recorded = (sum(step[0] for step in passes), sum(step[1] for step in passes))
    if recorded != sent:
        raise TestFailure(f"the script's motion adds up to {recorded}, {sent} was sent")
    if not any(step[2] == LEFT_BUTTON for step in passes):
        raise TestFailure("the script holds no pass with the left button down")
    replay = Replay(native, scene, script, folder)
    if first_pass_showing(replay, picture) is None:
        raise TestFailure("the last screenshot of the recording is no frame of its replay")
    return replay.passes


def play(session, exe, native, scene, folder):
    script = os.path.join(folder, "steered.txt")
    write_steered_script(script)
    replay = Replay(native, scene, script, folder)
    program = RunningProgram(session, exe, (scene, "--play", script))
    observer = Observer(program, None)
    meddling = [("mousemove_relative", "--", "60", "-20"), ("mousedown", "1"),
                ("mousemove_relative", "--", "-90", "35"), ("mouseup", "1"), ("key", "a")]
    shown = []
    try:
        time.sleep(0.5)
        while program.alive():
            try:
                k = matching(observer, replay)
            except TestFailure:
                if program.alive():
                    raise
                break  # the replay ended between two screenshots
            if k is None and program.alive():
                raise TestFailure(f"a screenshot after pass {shown[-1:] or 0} is none of the "
                                  "script's frames")
            if k is not None:
                if shown and k < shown[-1]:
                    raise TestFailure(f"a screenshot shows pass {k}, after pass {shown[-1]}")
                shown.append(k)
            if meddling:
                session.xdotool(*meddling.pop(0))
            time.sleep(0.08)
        program.expect_clean_end(2.0, "a replay played to its end")
    finally:
        program.stop()
    if len(set(shown)) < 5:
        raise TestFailure(f"the screenshots show only passes {shown}: the replay hardly moved")
    return shown


def main(wine_run, exe, native, scene):
    observed_program.use_runner(wine_run)
    with XSession("1280x1024x24") as session, tempfile.TemporaryDirectory() as folder:
        replayed = record(session, exe, native, scene, folder)
        shown = play(session, exe, native, scene, folder)
    print(f"{scene}: {replayed} passes recorded and replayed alike; the replay showed passes "
          f"{shown[:6]}...{shown[-2:]} in order")


if __name__ == "__main__":
    sys.exit(run_check(__doc__, main, 4, sys.argv[1:]))
