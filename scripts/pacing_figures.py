#!/usr/bin/env python3
"""The desktop programs' pacing figures under Xvfb, for docs/performance.md: per program the
passes a second (the window's frames matched to the flight recorder's over 10 s of the program's
running time), the share of one core and the threads it used meanwhile, and the time from exec to
the first picture in the window (xwd polled as fast as it goes, about every 20 ms).

  pacing_figures.py BUILD_DIR [REPETITIONS]

Medians of REPETITIONS runs (default 5), one program after another, printed as a Markdown table.
"""

import json
import os
import statistics
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "tests", "platform", "sdl", "e2e"))

from observed_program import RunningProgram, measure_rate  # noqa: E402
from recorded_flight import Recorder  # noqa: E402
from window_picture import read_xwd  # noqa: E402
from x_session import TestFailure, XSession  # noqa: E402


def pace(session, program, flightcap, scene):
    """Passes a second, share of a core and threads over 10 s of flight."""
    running = RunningProgram(session, program)
    try:
        cpu_before, clock_before = running.cpu_seconds(), running.clock()
        _, _, rate = measure_rate(running, Recorder(flightcap, scene), interval=10.0)
        share = (running.cpu_seconds() - cpu_before) / (running.clock() - clock_before)
        return rate, share, running.threads()
    finally:
        running.stop()


def first_picture(session, program):
    """Seconds from exec until the window shows more than one colour."""
    started = time.monotonic()
    process = subprocess.Popen([program], env=session.environment(), stdin=subprocess.DEVNULL,
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        deadline = started + 10
        window = None
        while time.monotonic() < deadline:
            if window is None:
                found = session.run("xdotool", "search", "--onlyvisible", "--pid",
                                    str(process.pid), check=False).split()
                window = found[0].decode() if found else None
                continue
            try:
                picture = read_xwd(session.window_image(window))
            except TestFailure:
                window = None
                continue
            seen = picture.rows[len(picture.rows) // 2]
            if len({seen[i:i + 3] for i in range(0, len(seen), 3)}) > 1:
                return time.monotonic() - started
        raise TestFailure(f"{program}: no picture within 10 s")
    finally:
        process.kill()
        process.wait()


def main(arguments):
    if len(arguments) not in (1, 2):
        print(__doc__, file=sys.stderr)
        return 2
    build = arguments[0]
    repetitions = int(arguments[1]) if len(arguments) == 2 else 5
    flightcap = os.path.join(build, "tools", "flightcap", "flightcap")
    rows = []
    with XSession("1280x1024x24") as session:
        with open(os.path.join(build, "programs.json")) as listed:
            programs = [program["name"] for program in json.load(listed)]
        for scene in programs:
            program = os.path.join(build, "scenes", scene)
            runs = [pace(session, program, flightcap, scene) for _ in range(repetitions)]
            starts = [first_picture(session, program) for _ in range(repetitions)]
            rates = [run[0] for run in runs]
            rows.append((scene, statistics.median(rates), min(rates), max(rates),
                         100 * statistics.median(run[1] for run in runs),
                         statistics.median(run[2] for run in runs),
                         1000 * statistics.median(starts)))
    print("| program | passes a second (median, range) | share of one core | threads | "
          "exec to first picture |")
    print("|---|---:|---:|---:|---:|")
    for scene, rate, low, high, share, threads, start in rows:
        print(f"| {scene} | {rate:.1f} ({low:.1f}–{high:.1f}) | {share:.1f} % | {threads:.0f} | "
              f"{start:.0f} ms |")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
