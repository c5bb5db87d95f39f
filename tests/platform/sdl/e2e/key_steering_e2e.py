#!/usr/bin/env python3
"""End-to-end test of flying without a mouse in a real X server (Xvfb).

  key_steering_e2e.py FLIGHTCAP SCENE
  key_steering_e2e.py --runner WRAPPER --replayer NATIVE_FLIGHTCAP FLIGHTCAP SCENE

Records a flight with `flightcap SCENE --record SCRIPT`, steered only by keys that xdotool holds
(Right, Up, a tap of Left, A, then D and S together), taking window screenshots as it flies, and
ends it by holding Esc. The script must hold the motion and buttons of the key steering rule for
each hold, whatever number of passes it lasted, and the keys' scan codes; every screenshot must
equal a frame that `--input SCRIPT` replays, in the order they were taken.

With --runner, FLIGHTCAP is a Windows recorder started through WRAPPER (under Wine) and the
script is replayed by NATIVE_FLIGHTCAP. Under Wine a screenshot can catch the window between two
frames: each is taken as a few in a row, the first that shows a replayed frame counting. Wine's
first motion after start comes with the pointer's place in the window: the pointer goes to the
window's corner first, so that echo is nothing.
"""

import os
import sys
import tempfile
import time

import observed_program
from observed_program import Observer, RunningProgram
from recorded_flight import Replay, check_recorded_script
from window_picture import PictureMismatch, screen_of
from x_session import TestFailure, XSession, run_check

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "../../../support"))
from flightcap_files import read_input_script  # noqa: E402

# Set-1 make codes; a release sends the make code + 128.
RIGHT, UP, A_KEY, D_KEY, S_KEY = 77, 72, 30, 32, 31
RELEASED = 128
# Screenshots taken for each one, where a screenshot can catch the window between two frames.
TAKES = 1


def rule_steps(passes):
    """Steps of the first `passes` passes of an arrow held: min(15 + n, 48) sixteenths of a step
    on the n-th pass, the sixteenths left over carried."""
    steps, carried = [], 0
    for n in range(1, passes + 1):
        sixteenths = carried + min(15 + n, 48)
        steps.append(sixteenths // 16)
        carried = sixteenths % 16
    return steps


def runs(values):
    """The maximal runs of equal-signed non-zero values, as (first pass, values)."""
    found = []
    for k, value in enumerate(values):
        if value and found and found[-1][0] + len(found[-1][1]) == k and \
                (found[-1][1][-1] > 0) == (value > 0):
            found[-1][1].append(value)
        elif value:
            found.append((k, [value]))
    return found


def record(session, flightcap, scene, folder):
    script = os.path.join(folder, "keys.txt")
    program = RunningProgram(session, flightcap, (scene, "--record", script))
    observer = Observer(program, None)
    x = session.xdotool
    held = []
    shots = []

    def take():
        shots.append([observer.screenshot() for _ in range(TAKES)])

    def hold(*keys):
        for key in keys:
            x("keydown", key)
            held.append(key)

    def let_go(*keys):
        for key in keys:
            x("keyup", key)
            held.remove(key)

    try:
        time.sleep(0.5)
        if observed_program.RUNNER:
            x("mousemove", "--window", program.window, "0", "0")
            time.sleep(0.2)
        take()
        # Holds shorter than the X server's key repeat delay (about 660 ms).
        hold("Right")
        time.sleep(0.25)
        take()
        time.sleep(0.25)
        let_go("Right")
        time.sleep(0.1)
        take()
        hold("Up")
        time.sleep(0.2)
        let_go("Up")
        time.sleep(0.1)
        x("key", "--delay", "0", "Left")  # a tap shorter than a pass
        time.sleep(0.1)
        take()
        hold("a")
        time.sleep(0.2)
        take()
        let_go("a")
        hold("d", "s")
        time.sleep(0.15)
        let_go("d", "s")
        time.sleep(0.1)
        take()
        hold("Escape")
        program.expect_clean_end(5.0, "recording ended by Esc held")
    finally:
        for key in held:
            session.run("xdotool", "keyup", key, check=False)
        program.stop()
    return script, shots


def check_motion(passes):
    horizontal = runs([step[0] for step in passes])
    vertical = runs([step[1] for step in passes])
    right = [(k, values) for k, values in horizontal if values[0] > 0]
    left = [(k, values) for k, values in horizontal if values[0] < 0]
    up = [(k, values) for k, values in vertical if values[0] < 0]
    if len(right) != 1 or len(left) != 1 or len(up) != 1 or len(vertical) != 1:
        raise TestFailure(f"expected one hold of Right, one tap of Left and one hold of Up; "
                          f"the script turns at {horizontal} and tilts at {vertical}")
    for name, (first, values), counts_per_step, sign in (
            ("Right", right[0], 2, 1), ("Left", left[0], 2, -1), ("Up", up[0], 1, -1)):
        expected = [sign * counts_per_step * s for s in rule_steps(len(values))]
        if values != expected:
            raise TestFailure(f"{name} held for {len(values)} passes from pass {first} moved "
                              f"{values}, the rule gives {expected}")
    if len(left[0][1]) != 1:
        raise TestFailure(f"the tap of Left steered for {len(left[0][1])} passes, not one")
    if len(right[0][1]) < 10:
        raise TestFailure(f"Right was held for only {len(right[0][1])} passes")
    return len(right[0][1]), len(up[0][1])


def check_buttons_and_scan_codes(passes):
    masks = [step[2] for step in passes]
    shown = [mask for k, mask in enumerate(masks) if mask and (k == 0 or masks[k - 1] != mask)]
    # A alone (1); then D and S, pressed one after the other: 2 or 4 for a pass, then 6.
    if shown[:1] != [1] or 6 not in shown or any(mask not in (1, 2, 4, 6) for mask in shown):
        raise TestFailure(f"the buttons held were {shown}, expected A (1), then D and S (6)")
    codes = {step[3] for step in passes}
    for code in (RIGHT, RIGHT + RELEASED, UP, UP + RELEASED, A_KEY, A_KEY + RELEASED):
        if code not in codes:
            raise TestFailure(f"the program never read the scan code {code}; it read {codes}")
    if D_KEY + RELEASED not in codes and S_KEY + RELEASED not in codes:
        raise TestFailure(f"the program never read the release of D or S; it read {codes}")


def frame_screens(replay, groups):
    """Of each group of screenshots taken together, the screen of the first that shows a frame
    of the replay (of the first of the group where none does)."""
    chosen = []
    for group in groups:
        for picture in group:
            try:
                screen = screen_of(picture)
            except PictureMismatch:
                continue
            if replay.passes_showing(screen):
                break
        else:
            screen = screen_of(group[0])
        chosen.append(screen)
    return chosen


def main(flightcap, scene, replayer=None):
    with XSession("1280x1024x24") as session, tempfile.TemporaryDirectory() as folder:
        script, shots = record(session, flightcap, scene, folder)
        passes = read_input_script(script)
        check_recorded_script(passes, "Esc held")
        right, up = check_motion(passes)
        check_buttons_and_scan_codes(passes)
        replay = Replay(replayer or flightcap, scene, script, folder)
        shown = replay.passes_shown(frame_screens(replay, shots))
    print(f"{scene}: {replay.passes} passes steered by keys (Right held {right} passes, Up {up}), "
          f"screenshots at passes {shown}")


if __name__ == "__main__":
    arguments = sys.argv[1:]
    replayer = None
    if arguments[:1] == ["--runner"] and arguments[2:3] == ["--replayer"] and len(arguments) == 6:
        observed_program.use_runner(arguments[1])
        TAKES = 4
        replayer = arguments[3]
        arguments = arguments[4:]
    sys.exit(run_check(__doc__, lambda flightcap, scene: main(flightcap, scene, replayer), 2,
                       arguments))
