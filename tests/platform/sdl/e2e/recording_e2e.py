#!/usr/bin/env python3
"""End-to-end test of the flight recorder's live recording in a real X server (Xvfb).

  recording_e2e.py FLIGHTCAP SCENE CLOSE_REQUEST

Records a flight with `flightcap SCENE --record SCRIPT` under xdotool input (relative mouse
moves, a button held, Esc held), taking window screenshots as it flies, then replays the script
with `--input SCRIPT --raw DIR`. Every screenshot must equal a replayed frame, in the order
they were taken; the script must hold one line per replayed pass, the moves and the button
that were sent, and end at its first Esc. Further recordings end with a window manager's close
request, SIGTERM and SIGINT, and must be written complete too. Every recording ends with status
0 and writes nothing to standard output or standard error.
"""

import os
import signal
import sys
import tempfile
import time

from observed_program import Observer, RunningProgram
from recorded_flight import Replay, check_recorded_script
from window_picture import screen_of
from x_session import TestFailure, XSession, run_check

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "../../../support"))
from flightcap_files import read_input_script  # noqa: E402

# Relative moves only: in relative mode an absolute move gives no motion. Odd counts are kept
# as the mouse reported them; halving is the engine's business, after the reading.
MOVES = ((40, 0), (0, -12), (-25, 9), (7, 5), (-3, -1))
LEFT_BUTTON_MASK = 1


def record_with_input(session, flightcap, scene, folder):
    """Records a flight steered by xdotool; returns the script's path and the screenshots."""
    script = os.path.join(folder, "flight.txt")
    program = RunningProgram(session, flightcap, (scene, "--record", script))
    observer = Observer(program, None)
    x = session.xdotool
    shots = []
    try:
        # SDL may replace its first window once the renderer starts; let the flight begin.
        time.sleep(0.5)
        shots.append(observer.screenshot())
        for h, v in MOVES:
            x("mousemove_relative", "--", str(h), str(v))
            time.sleep(0.05)
            shots.append(observer.screenshot())
        x("mousedown", "1")
        time.sleep(0.1)
        shots.append(observer.screenshot())
        x("mouseup", "1")
        time.sleep(0.05)
        shots.append(observer.screenshot())
        try:
            x("keydown", "Escape")
            program.expect_clean_end(5.0, "recording ended by Esc held")
        finally:
            session.run("xdotool", "keyup", "Escape", check=False)
    finally:
        program.stop()
    if os.path.exists(script + ".partial"):
        raise TestFailure("the recording left its partial script behind")
    return script, shots


def check_replay(flightcap, scene, script, shots, folder):
    passes = read_input_script(script)
    check_recorded_script(passes, "Esc held")
    replay = Replay(flightcap, scene, script, folder)
    if replay.passes != len(passes):
        raise TestFailure(f"the replay flew {replay.passes} passes, the script holds "
                          f"{len(passes)}")

    sent = (sum(h for h, _ in MOVES), sum(v for _, v in MOVES))
    recorded = (sum(step[0] for step in passes), sum(step[1] for step in passes))
    if recorded != sent:
        raise TestFailure(f"the script's motion adds up to {recorded}, {sent} was sent")
    if not any(step[2] == LEFT_BUTTON_MASK for step in passes):
        raise TestFailure("the script holds no pass with the left button down")
    return replay.passes, replay.passes_shown([screen_of(picture) for picture in shots])


def record_until_ended(session, flightcap, scene, close_request, folder, how):
    """Records a still flight ended by a close request or a signal; returns its pass count."""
    script = os.path.join(folder, f"ended-{how}.txt")
    program = RunningProgram(session, flightcap, (scene, "--record", script))
    try:
        time.sleep(0.3)
        if how == "close request":
            session.run(close_request, program.window)
        else:
            program.process.send_signal(getattr(signal, how))
        program.expect_clean_end(5.0, f"recording ended by {how}")
    finally:
        program.stop()
    passes = read_input_script(script)
    check_recorded_script(passes, how)
    replayed = Replay(flightcap, scene, script, folder).passes
    if replayed != len(passes):
        raise TestFailure(f"{how}: the replay flew {replayed} passes, the script holds "
                          f"{len(passes)}")
    return replayed


def main(flightcap, scene, close_request):
    with XSession("1280x1024x24") as session, tempfile.TemporaryDirectory() as folder:
        script, shots = record_with_input(session, flightcap, scene, folder)
        replayed, shown = check_replay(flightcap, scene, script, shots, folder)
        ended = {how: record_until_ended(session, flightcap, scene, close_request, folder, how)
                 for how in ("close request", "SIGTERM", "SIGINT")}
    print(f"{scene}: {replayed} passes recorded and replayed, screenshots at passes {shown}; "
          f"recordings ended otherwise replay all their passes: {ended}")


if __name__ == "__main__":
    sys.exit(run_check(__doc__, main, 3, sys.argv[1:]))
