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
  desktop_e2e.py pace PROGRAM FLIGHTCAP SCENE
      The pass clock: with the mouse still, the window's frames over 5 s of the program's running
      time advance by 70 passes a second, by default and with SDL_RENDER_VSYNC=0; prints the
      share of a core and the threads the program used. A FLIGHT_PASS_RATE that is no rate is
      refused with one line on standard error before any window opens.
  desktop_e2e.py no-display PROGRAM
      Without a display the program must fail: one line on standard error, non-zero status.
  desktop_e2e.py windows-close PROGRAM FLIGHTCAP SCENE CLOSE_REQUEST
      A Windows program sees no signals: ends it with a window manager's close request, Alt+F4
      and Esc held in turn, each time status 0 and nothing written.

desktop_e2e.py --runner WRAPPER [--first-move-echo] MODE ...
      Starts the program through WRAPPER (a Windows program under Wine), whose screenshots may
      catch the window between two frames: they are taken again. --first-move-echo
      allows for Wine 8's first motion after start, which arrives with the pointer's position
      in the window added: the pointer goes to the window's corner first, so that echo is 0.

E2E_VERBOSE=1 prints the input placements after each matched screenshot on standard error.
"""

import os
import signal
import subprocess
import sys
import tempfile
import time

import observed_program
from observed_program import PACED_RATE_LIMIT, Observer, RunningProgram, measure_rate
from recorded_flight import FlightTracker, Recorder
from x_session import TestFailure, XSession, run_modes

# The X server's screen, where the program's window opens centred.
SCREEN_WIDTH = 1280
SCREEN_HEIGHT = 1024
# Set by --first-move-echo.
FIRST_MOVE_ECHO = False


def absorb_first_move_echo(session, window):
    """Under Wine 8 the first motion after start comes with the pointer's position in the window
    added, once. A first move of the pointer to the window's corner, before the flight's own
    moves, makes that echo nothing (an absolute move gives no motion of its own)."""
    if FIRST_MOVE_ECHO:
        session.xdotool("mousemove", "--window", window, "0", "0")
        time.sleep(0.1)


def window_size(session, program):
    geometry = session.run("xdotool", "getwindowgeometry", program.window, check=False).decode()
    if "Geometry:" not in geometry:
        return None
    return tuple(int(n) for n in geometry.split("Geometry:")[1].split()[0].split("x"))


def fly(program_path, flightcap, scene):
    with XSession(f"{SCREEN_WIDTH}x{SCREEN_HEIGHT}x24") as session:
        program = RunningProgram(session, program_path)
        try:
            absorb_first_move_echo(session, program.window)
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

            # An Esc tap shorter than a frame is missed by the once-a-frame keyboard sample. It is
            # sent while the program is stopped, so that both its events wait for one sample
            # however late a loaded machine delivers the second.
            program.pause()
            x("key", "--delay", "0", "Escape")
            time.sleep(0.05)
            program.resume()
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
            wait_for("the window manager focusing the window",
                     lambda: active_window() == program.window)
            absorb_first_move_echo(session, program.window)
            recorder = Recorder(flightcap, scene)
            tracker, observer, _ = measure_rate(program, recorder)
            tracker.max_rate = PACED_RATE_LIMIT
            x = session.xdotool
            observer.send("turn", ("move", 30, 0), ("mousemove_relative", "--", "30", "0"))

            for what, size in (("fullscreen", (SCREEN_WIDTH, SCREEN_HEIGHT)),
                               ("windowed again", (960, 720))):
                x("key", "alt+Return")
                wait_for(f"the window going {what}", lambda: window_size(session, program) == size)
                # The window's frames may follow its new size a little later on a loaded machine
                # (Wine redraws it after the window manager's resize).
                deadline = time.monotonic() + 5
                while True:
                    time.sleep(0.1)
                    picture = observer.settle(what, patience=2.0)
                    if (picture.width, picture.height) == size:
                        break
                    if time.monotonic() > deadline:
                        raise TestFailure(f"{what}: the window is {picture.width}x"
                                          f"{picture.height} 5 s after its resize")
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


def end_each_way(program_path, flightcap, scene, close_request, endings):
    """Starts the program once for each of `endings`, waits for its first frame and ends it that
    way: each time status 0 and nothing written."""
    with XSession(f"{SCREEN_WIDTH}x{SCREEN_HEIGHT}x24") as session:
        for how in endings:
            program = RunningProgram(session, program_path)
            try:
                tracker = FlightTracker(Recorder(flightcap, scene), 2.0 * PACED_RATE_LIMIT)
                observer = Observer(program, tracker)
                observer.settle("first frame", patience=10.0, unmatched_ok=True)
                if how == "close request":
                    session.run(close_request, program.window)
                elif how == "Alt+F4":
                    session.xdotool("key", "alt+F4")
                elif how == "Esc held":
                    session.xdotool("keydown", "Escape")
                else:
                    program.process.send_signal(getattr(signal, how))
                try:
                    program.expect_clean_end(5.0, how)
                finally:
                    if how == "Esc held":
                        session.run("xdotool", "keyup", "Escape", check=False)
            finally:
                program.stop()


def close(program_path, flightcap, scene, close_request):
    end_each_way(program_path, flightcap, scene, close_request,
                 ("SIGTERM", "SIGINT", "close request"))
    print(f"{scene}: ends with status 0 on SIGTERM, SIGINT and a close request")


def windows_close(program_path, flightcap, scene, close_request):
    end_each_way(program_path, flightcap, scene, close_request,
                 ("close request", "Alt+F4", "Esc held"))
    print(f"{scene}: ends with status 0 on a close request, Alt+F4 and Esc held")


# Wide enough for a loaded 2-core machine, narrow enough to tell 70 from a 60 Hz display's
# refresh. The precise figure comes from scripts/pacing-figures.sh.
PASS_RATE_RANGE = (64.0, 76.0)


def pace(program_path, flightcap, scene):
    result = subprocess.run([*observed_program.RUNNER, program_path],
                            env={**os.environ, "FLIGHT_PASS_RATE": "fast"},
                            stdin=subprocess.DEVNULL, capture_output=True, timeout=20)
    lines = result.stderr.decode(errors="replace").splitlines()
    if result.returncode == 0 or len(lines) != 1 or "FLIGHT_PASS_RATE" not in lines[0]:
        raise TestFailure(f"FLIGHT_PASS_RATE=fast: status {result.returncode}, "
                          f"standard error {lines!r}")
    with XSession(f"{SCREEN_WIDTH}x{SCREEN_HEIGHT}x24") as session:
        # SDL's vsync setting must make no difference: the pass clock paces presenting.
        for label, environment in (("SDL defaults", {}),
                                   ("SDL_RENDER_VSYNC=0", {"SDL_RENDER_VSYNC": "0"})):
            program = RunningProgram(session, program_path, environment=environment)
            try:
                recorder = Recorder(flightcap, scene)
                cpu_before = program.cpu_seconds()
                clock_before = program.clock()
                _, _, rate = measure_rate(program, recorder, interval=5.0)
                share = (program.cpu_seconds() - cpu_before) / (program.clock() - clock_before)
                print(f"{scene}, {label}: {rate:.1f} passes a second, {100 * share:.1f} % of a "
                      f"core, {program.threads()} threads")
                low, high = PASS_RATE_RANGE
                if not low <= rate <= high:
                    raise TestFailure(f"{label}: {rate:.1f} passes a second, expected 70 "
                                      f"({low:.0f}..{high:.0f})")
            finally:
                program.stop()


def no_display(program_path):
    base = {name: value for name, value in os.environ.items()
            if name not in ("DISPLAY", "WAYLAND_DISPLAY", "WAYLAND_SOCKET")
            and not name.startswith("SDL_")}
    # A display number that no server holds: no socket and no lock file.
    free = next(n for n in range(400, 1000)
                if not os.path.exists(f"/tmp/.X11-unix/X{n}") and not os.path.exists(f"/tmp/.X{n}-lock"))
    for label, env in (("no DISPLAY", base), ("no server at the DISPLAY", {**base, "DISPLAY": f":{free}"})):
        observed_program.end_runner_server()
        result = subprocess.run([*observed_program.RUNNER, program_path], env=env,
                                stdin=subprocess.DEVNULL,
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
    global FIRST_MOVE_ECHO
    if arguments[:1] == ["--runner"] and len(arguments) > 1:
        observed_program.use_runner(arguments[1])
        arguments = arguments[2:]
    if arguments[:1] == ["--first-move-echo"]:
        FIRST_MOVE_ECHO = True
        arguments = arguments[1:]
    modes = {"flight": (fly, 3), "window-manager": (window_manager, 3), "close": (close, 4),
             "pace": (pace, 3), "no-display": (no_display, 1),
             "windows-close": (windows_close, 4)}
    return run_modes(__doc__, modes, arguments)


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
