#!/usr/bin/env python3
"""End-to-end test of `flightcap SCENE --play SCRIPT` in a real X server (Xvfb).

  playing_e2e.py FLIGHTCAP SCENE

Plays a steered script in the window while xdotool moves the mouse, holds a button and presses
a key, none of which may steer: every window screenshot must equal the frame `--input SCRIPT`
renders for some pass, in the order they were taken, and the replay ends by itself at the
script's end. A long script is then ended early by Esc held. Both end with status 0 and write
nothing.
"""

import os
import sys
import tempfile
import time

from observed_program import Observer, RunningProgram
from recorded_flight import Replay
from window_picture import screen_of
from x_session import TestFailure, XSession, run_check

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "../../../support"))
from flightcap_files import write_input_script  # noqa: E402

# Turns both ways, the horizon up and down, the buttons changing: every pass its own frame.
PATTERN = ("4 0 0 0", "6 -1 1 0", "-3 2 1 30", "5 0 0 158", "2 1 2 0", "-1 -1 0 0")
PASSES = 240


def write_steered_script(path):
    write_input_script(path, [PATTERN[k % len(PATTERN)] for k in range(PASSES)])


def play_steered(session, flightcap, scene, folder):
    """Plays the steered script; returns the screens of the screenshots, in order."""
    script = os.path.join(folder, "steered.txt")
    write_steered_script(script)
    program = RunningProgram(session, flightcap, (scene, "--play", script))
    observer = Observer(program, None)
    x = session.xdotool
    meddling = [("mousemove_relative", "--", "60", "-20"), ("mousedown", "1"),
                ("mousemove_relative", "--", "-90", "35"), ("mouseup", "1"), ("key", "a"),
                ("mousedown", "3"), ("mouseup", "3")]
    screens = []
    try:
        time.sleep(0.3)
        while program.alive():
            try:
                screens.append(screen_of(observer.screenshot()))
            except TestFailure:
                if program.alive():
                    raise
                break  # the replay ended between two screenshots
            if meddling:
                x(*meddling.pop(0))
            time.sleep(0.08)
        program.expect_clean_end(1.0, "a replay played to its end")
    finally:
        program.stop()
    return script, screens


def check_in_order(flightcap, scene, script, screens, folder):
    replay = Replay(flightcap, scene, script, folder)
    if replay.passes != PASSES:
        raise TestFailure(f"the script renders {replay.passes} passes, expected {PASSES}")
    if not replay.all_different():
        raise TestFailure("the script's frames are not all different; the order would not show")
    shown = replay.passes_shown(screens)
    # A loaded machine takes few screenshots in a replay's few seconds: what counts is that they
    # show passes in order across most of the flight.
    if len(set(shown)) < 3 or shown[-1] - shown[0] < PASSES // 2:
        raise TestFailure(f"the screenshots show only passes {shown}: the replay hardly moved")
    return shown


def end_with_esc(session, flightcap, scene, folder):
    """A script far longer than the test, ended by Esc held; returns the seconds it ran."""
    script = os.path.join(folder, "long.txt")
    write_input_script(script, [(0, 0, 0, 0)] * 100_000)
    program = RunningProgram(session, flightcap, (scene, "--play", script))
    try:
        time.sleep(0.5)
        try:
            session.xdotool("keydown", "Escape")
            program.expect_clean_end(5.0, "a replay ended by Esc held")
        finally:
            session.run("xdotool", "keyup", "Escape", check=False)
    finally:
        program.stop()
    return program.clock()


def main(flightcap, scene):
    with XSession("1280x1024x24") as session, tempfile.TemporaryDirectory() as folder:
        script, screens = play_steered(session, flightcap, scene, folder)
        shown = check_in_order(flightcap, scene, script, screens, folder)
        ran = end_with_esc(session, flightcap, scene, folder)
    print(f"{scene}: {len(screens)} screenshots of the replay show passes {shown}; a long "
          f"replay ended by Esc held after {ran:.1f} s")


if __name__ == "__main__":
    sys.exit(run_check(__doc__, main, 2, sys.argv[1:]))
