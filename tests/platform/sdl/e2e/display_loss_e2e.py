#!/usr/bin/env python3
"""The flight recorder's window modes when the window or its display goes away.

  display_loss_e2e.py FLIGHTCAP SCENE

`--record` keeps what was flown: with its window destroyed (xdotool windowclose) or its X
server killed, the script holds every pass flown so far, replays, and the run ends with status
1 and flightcap's line saying so; SIGHUP completes the script too (ending at Esc) and the run
ends by SIGHUP. `--play` cut short the same ways ends with status 1 and flightcap's line.
"""

import os
import signal
import subprocess
import sys
import tempfile
import time

from observed_program import RunningProgram
from recorded_flight import ESC, Replay, check_recorded_script
from x_session import TestFailure, XSession, run_check

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "../../../support"))
from flightcap_files import read_input_script, write_input_script  # noqa: E402


def cut_short(flightcap, scene, arguments, how):
    """Runs flightcap's window mode in a fresh X server and ends it `how`; returns the exit
    status and what it wrote on standard error."""
    with XSession("1024x768x24") as session:
        program = RunningProgram(session, flightcap, (scene, *arguments))
        try:
            time.sleep(0.5)
            if how == "window destroyed":
                session.run("xdotool", "windowclose", program.window)
            elif how == "server killed":
                session.server.kill()
            else:
                program.process.send_signal(signal.SIGHUP)
            try:
                status = program.process.wait(timeout=15)
            except subprocess.TimeoutExpired:
                raise TestFailure(f"{arguments[0]}, {how}: the run did not end within 15 s")
            program.stderr.seek(0)
            return status, program.stderr.read().decode(errors="replace")
        finally:
            program.stop()


def main(flightcap, scene):
    with tempfile.TemporaryDirectory() as folder:
        for how in ("window destroyed", "server killed", "SIGHUP"):
            script = os.path.join(folder, f"{how.replace(' ', '-')}.txt")
            status, error = cut_short(flightcap, scene, ("--record", script), how)
            if not os.path.exists(script):
                raise TestFailure(f"--record, {how}: no script was written ({error.strip()!r})")
            passes = read_input_script(script)
            if how == "SIGHUP":
                if status != -signal.SIGHUP:
                    raise TestFailure(f"--record, SIGHUP: status {status}, expected to end by "
                                      f"SIGHUP ({error.strip()!r})")
                check_recorded_script(passes, "--record, SIGHUP")
            else:
                last = error.strip().splitlines()[-1] if error.strip() else ""
                if status != 1 or not last.startswith("flightcap: the flight was cut short") \
                        or f"the {len(passes or [])} passes flown so far are saved in" not in last:
                    raise TestFailure(f"--record, {how}: status {status}, {error.strip()!r}")
                if not passes or any(step[3] == ESC for step in passes):
                    raise TestFailure(f"--record, {how}: the script holds {passes and len(passes)}"
                                      " passes, Esc read in some")
            replayed = Replay(flightcap, scene, script, folder).passes
            if replayed != len(passes):
                raise TestFailure(f"--record, {how}: {len(passes)} lines, {replayed} replayed")
            if [name for name in os.listdir(folder) if name.endswith(".partial")]:
                raise TestFailure(f"--record, {how}: a staging file was left")
        long_flight = os.path.join(folder, "long.txt")
        write_input_script(long_flight, [(0, 0, 0, 0)] * 100_000)
        for how in ("window destroyed", "server killed"):
            status, error = cut_short(flightcap, scene, ("--play", long_flight), how)
            last = error.strip().splitlines()[-1] if error.strip() else ""
            if status != 1 or not last.startswith("flightcap: the replay was cut short at pass"):
                raise TestFailure(f"--play, {how}: status {status}, {error.strip()!r}")
    print(f"{scene}: recordings cut short saved and replayed; replays cut short end with 1")


if __name__ == "__main__":
    sys.exit(run_check(__doc__, main, 2, sys.argv[1:]))
