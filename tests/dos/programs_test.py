"""The three real programs in DOSBox, in a real window under Xvfb, driven as a user would: the
mouse moves, Ctrl+F5 captures the screen, Esc is held until the program ends. The capture must
show what the host's flight recorder draws for that input, the exit status must be 0, and the
display must be left in text mode or in mode 13h as the program's scene says, and the BIOS
keyboard buffer empty.

usage: programs_test.py FLIGHTCAP DOS_BUILD_DIR"""

import json
import os
import subprocess
import sys
import tempfile
import time
import unittest
from pathlib import Path

from PIL import Image

sys.path.insert(0, str(Path(__file__).resolve().parents[1] / "platform/sdl/e2e"))
sys.path.insert(0, str(Path(__file__).resolve().parents[1] / "support"))
from dosbox import STATUS_LINES, DosDrive  # noqa: E402
from flightcap_files import fly_raw, read_frames, read_palette, widened  # noqa: E402
from x_session import XSession  # noqa: E402

# The video mode a program leaves: text mode, but where its scene keeps its own.
END_MODES = {"mazewalk": 0x13}
TEXT_MODE = 0x03
# The motion made before the program starts, in steps (sums: 36 right, 16 away from the user).
MOTION = [(20, -10), (16, -6)]
RECORDED_PASSES = 400  # about 25 s of flight at the fixed cycles: far more than a run lasts
BAND_BYTES = 50 * 320


def band_matches(band, frames, start):
    """True if one 50-row band of the capture is a recorded frame's band, or the next frame up to
    some offset and that frame after it: the program draws unpaced, top to bottom, over the
    frame before, while DOSBox samples each band at its own instant."""
    for k, frame in enumerate(frames):
        current = frame[start:start + BAND_BYTES]
        if band == current:
            return True
        if k + 1 < len(frames):
            following = frames[k + 1][start:start + BAND_BYTES]
            low, high = 0, BAND_BYTES  # the longest prefix shared with the next frame
            while low < high:
                middle = (low + high + 1) // 2
                if band[:middle] == following[:middle]:
                    low = middle
                else:
                    high = middle - 1
            if band[low:] == current[low:]:
                return True
    return False


class ProgramsTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.xvfb = XSession("1024x768x24").__enter__()

    @classmethod
    def tearDownClass(cls):
        cls.xvfb.__exit__(None, None, None)

    def xdotool(self, *args):
        return subprocess.run(["xdotool", *args], env={**os.environ, "DISPLAY": self.xvfb.display},
                              check=True, capture_output=True, text=True).stdout

    def wait_for(self, condition, what, timeout=20):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            result = condition()
            if result:
                return result
            time.sleep(0.05)
        self.fail(f"timed out waiting for {what}")

    def window(self):
        found = subprocess.run(["xdotool", "search", "--name", "DOSBox"],
                               env={**os.environ, "DISPLAY": self.xvfb.display},
                               capture_output=True, text=True).stdout.split()
        return found[0] if found else None

    def window_size(self, window):
        for line in self.xdotool("getwindowgeometry", window).splitlines():
            if "Geometry:" in line:
                return line.split()[-1]
        return None

    def start(self, drive, autoexec):
        """DOSBox and its window. About one start in many hundreds fails at once with "Couldn't
        open X11 display" even with -noreset; such a start is made again, once."""
        for attempt in range(2):
            dosbox = drive.start_windowed(autoexec, self.xvfb.display)
            deadline = time.monotonic() + 20
            while time.monotonic() < deadline and dosbox.poll() is None:
                window = self.window()
                if window:
                    return dosbox, window
                time.sleep(0.05)
            if dosbox.poll() is None:
                dosbox.kill()
            dosbox.wait()
        self.fail("DOSBox opened no window")

    def fly(self, drive, com):
        """Starts DOSBox, steers, captures, holds Esc; returns the capture's path."""
        # PAUSE waits for a key; STILL.COM then empties the mouse counts, so the program's first
        # reading holds exactly the motion made before the second key. The files written before
        # each PAUSE tell the test where the autoexec has got to.
        autoexec = ["ECHO >BOOTED.TXT", "PAUSE", "STILL.COM", "ECHO >STILL.TXT", "PAUSE", com,
                    *STATUS_LINES]
        dosbox, window = self.start(drive, autoexec)
        try:
            # No window manager: focus follows the pointer, so it stays inside the window.
            self.xdotool("mousemove", "--window", window, "100", "60")
            self.wait_for(lambda: drive.file("BOOTED.TXT") is not None, "the first PAUSE")
            self.xdotool("key", "space")
            self.wait_for(lambda: drive.file("STILL.TXT") is not None, "STILL.COM")
            for h, v in MOTION:
                self.xdotool("mousemove_relative", "--", str(h), str(v))
                time.sleep(0.05)
            time.sleep(0.2)
            self.xdotool("key", "space")
            # A capture before the first frame can crash DOSBox: wait for mode 13h's window.
            self.wait_for(lambda: self.window_size(window) == "320x200", "mode 13h")
            time.sleep(1.0)
            self.xdotool("key", "ctrl+F5")
            capture = self.wait_for(lambda: sorted(drive.captures.glob("*.png")), "the capture")
            time.sleep(0.3)  # DOSBox writes the file in one go; give it time to finish
            # Held past DOSBox's typematic delay (0.5 s): the program ends at once, and Esc's
            # repeats go on until the release.
            self.xdotool("keydown", "Escape")
            time.sleep(1.0)
            self.xdotool("keyup", "Escape")
            dosbox.wait(timeout=30)
            return capture[0]
        finally:
            if dosbox.poll() is None:
                dosbox.kill()
                dosbox.wait()

    def test_programs(self):
        for program, com, end_mode in PROGRAMS:
            with self.subTest(program=program):
                drive = DosDrive([DOS_BUILD / "platform/dos" / com,
                                  DOS_BUILD / "tests/dos/programs/STILL.COM",
                                  DOS_BUILD / "tests/dos/programs/DISPLAY.COM"])
                self.addCleanup(drive.remove)
                capture = Image.open(self.fly(drive, com))

                self.assertEqual(drive.status(), "exit 0")
                mode, _ = drive.display()
                self.assertEqual(mode, end_mode)
                # Nothing typed in flight, the Esc that ended it included, reaches the prompt.
                self.assertEqual(drive.queued_keys(), 0, f"{program}: keys left for the prompt")

                with tempfile.TemporaryDirectory() as host:
                    script = Path(host) / "input.txt"
                    (h, v) = map(sum, zip(*MOTION))
                    script.write_text(f"{h} {v} 0 0\n" + "0 0 0 0\n" * (RECORDED_PASSES - 1))
                    fly_raw(FLIGHTCAP, program, host, "--input", script)
                    frames = read_frames(host)
                    palette = read_palette(host)

                self.assertEqual(capture.mode, "P")
                self.assertEqual(capture.size, (320, 200))
                # The capture's palette is the DAC's, widened from 6 to 8 bits.
                shown = widened(palette)
                captured = bytes(capture.getpalette()[:768])
                wrong = [entry for entry in range(256)
                         if captured[3 * entry:3 * entry + 3] != shown[3 * entry:3 * entry + 3]]
                self.assertEqual(wrong, [], f"{program}: palette entries differ from the DAC's")
                pixels = bytes(capture.getdata())
                for band in range(4):
                    start = band * BAND_BYTES
                    self.assertTrue(band_matches(pixels[start:start + BAND_BYTES], frames, start),
                                    f"{program}: rows {band * 50}..{band * 50 + 49} of the "
                                    "capture are no recorded frame")

    def test_menu_starts_each_program(self):
        """MENU.BAT, which the shipped dosbox.conf starts: 1, 2 and 3 start the three programs,
        Esc comes back to the menu in text mode, Q leaves for the prompt saying what to type."""
        menu = DOS_BUILD / "platform/dos/MENU.BAT"
        conf = (DOS_BUILD / "platform/dos/dosbox.conf").read_text()
        autoexec = conf.split("[autoexec]")[1].split()
        self.assertEqual(autoexec, ["mount", "c", f'"{menu.parent.resolve()}"', "c:", "MENU"])
        drive = DosDrive([DOS_BUILD / "platform/dos" / com for _, com, _ in PROGRAMS] +
                         [menu, DOS_BUILD / "tests/dos/programs/DISPLAY.COM"])
        self.addCleanup(drive.remove)
        dosbox, window = self.start(drive, ["ECHO >BOOTED.TXT", "CALL MENU.BAT", "DISPLAY.COM"])
        try:
            self.xdotool("mousemove", "--window", window, "100", "60")
            self.wait_for(lambda: drive.file("BOOTED.TXT") is not None, "the autoexec")
            text_mode = "640x400"  # 80 x 25 characters of 8 x 16 at scaler=none
            for number, (program, com, _) in enumerate(PROGRAMS, start=1):
                with self.subTest(program=program):
                    self.wait_for(lambda: self.window_size(window) == text_mode, "the menu")
                    time.sleep(0.3)
                    self.xdotool("key", str(number))
                    self.wait_for(lambda: self.window_size(window) == "320x200", program)
                    time.sleep(1.0)
                    self.xdotool("key", "ctrl+F5")
                    # DOSBox names a capture after the program that runs.
                    stem = com.split(".")[0].lower()
                    self.wait_for(lambda: list(drive.captures.glob(f"{stem}_*.png")),
                                  f"a capture of {com}")
                    time.sleep(0.3)
                    self.xdotool("keydown", "Escape")
                    time.sleep(0.3)
                    self.xdotool("keyup", "Escape")
            self.wait_for(lambda: self.window_size(window) == text_mode, "the menu")
            time.sleep(0.3)
            self.xdotool("key", "q")
            dosbox.wait(timeout=30)
        finally:
            if dosbox.poll() is None:
                dosbox.kill()
                dosbox.wait()
        mode, screen = drive.display()
        self.assertEqual(mode, 0x03)
        commands = [com.split(".")[0] for _, com, _ in PROGRAMS]
        self.assertIn(f"Type {', '.join(commands[:-1])} or {commands[-1]} to start a program,",
                      screen)
        self.assertIn("MENU for this menu, or EXIT to leave DOSBox.", screen)


if __name__ == "__main__":
    FLIGHTCAP, DOS_BUILD = sys.argv[1], Path(sys.argv[2])
    # Each program of the DOS build: its name, its .COM file, the video mode it leaves.
    PROGRAMS = [(program["name"], program["dosFile"], END_MODES.get(program["name"], TEXT_MODE))
                for program in json.loads((DOS_BUILD / "programs.json").read_text())]
    unittest.main(argv=sys.argv[:1])
