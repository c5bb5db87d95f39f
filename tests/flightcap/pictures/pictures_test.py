"""flightcap --png and --gif, checked with an independent decoder (Pillow) against --raw.

Usage: pictures_test.py FLIGHTCAP
"""

import json
import os
import signal
import struct
import subprocess
import sys
import tempfile
import time
import unittest
from pathlib import Path

from PIL import GifImagePlugin, Image

# Frames after the first stay indexed while they share the global palette, so they compare
# byte for byte with the raw frames.
GifImagePlugin.LOADING_STRATEGY = GifImagePlugin.LoadingStrategy.RGB_AFTER_DIFFERENT_PALETTE_ONLY

sys.path.insert(0, str(Path(__file__).resolve().parents[2] / "support"))
from flightcap_files import fly_raw, read_frames, read_palette, widened  # noqa: E402

FLIGHTCAP = None
WIDTH, HEIGHT = 320, 200
# Every program's scene, from the build's list of the programs.
SCENES = tuple(program["name"] for program in
               json.loads(Path(os.environ["FLIGHT_PROGRAMS"]).read_text()))

# Turns both ways, climbs and dives, holds the buttons, and sees a key that does not end it.
SCRIPT = "".join(
    f"{h} {v} {b} {k}\n"
    for h, v, b, k in [
        (0, 0, 0, 0), (30, -4, 1, 0), (-55, 9, 0, 0x1E), (4, 2, 2, 0x9E), (0, -15, 3, 0),
        (12, 0, 0, 0), (-3, 6, 4, 0), (90, -30, 1, 0), (0, 0, 0, 0x81), (-20, 11, 2, 0),
        (7, -7, 0, 0), (0, 0, 1, 0),
    ]
)
PASSES = 12


def flightcap(*args, cwd=None, timeout=None):
    return subprocess.run([FLIGHTCAP, *map(str, args)], capture_output=True, cwd=cwd,
                          timeout=timeout)


def png_chunks(path):
    data = path.read_bytes()
    assert data[:8] == b"\x89PNG\r\n\x1a\n", path
    chunks, at = [], 8
    while at < len(data):
        (length,) = struct.unpack(">I", data[at : at + 4])
        chunks.append((data[at + 4 : at + 8], data[at + 8 : at + 8 + length]))
        at += 12 + length
    return chunks


def scaled(frame, columns, rows):
    """The frame with each pixel repeated into a columns x rows block, scaled by Pillow."""
    image = Image.frombytes("L", (WIDTH, HEIGHT), frame)
    return image.resize((WIDTH * columns, HEIGHT * rows), Image.Resampling.NEAREST).tobytes()


class Flight:
    """The raw output of one scripted flight of one scene: the truth the pictures must match."""

    def __init__(self, folder, scene):
        self.folder = folder
        self.scene = scene
        self.script = folder / "flight.txt"
        self.script.write_text(SCRIPT)
        fly_raw(FLIGHTCAP, scene, folder / "raw", "--input", self.script)
        self.frames = read_frames(folder / "raw")
        assert len(self.frames) == PASSES
        self.palette = widened(read_palette(folder / "raw"))


class PictureTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.temp = tempfile.TemporaryDirectory()
        cls.root = Path(cls.temp.name)
        cls.flights = {}
        for scene in SCENES:
            (cls.root / scene).mkdir()
            cls.flights[scene] = Flight(cls.root / scene, scene)

    @classmethod
    def tearDownClass(cls):
        cls.temp.cleanup()

    def run_ok(self, *args):
        result = flightcap(*args)
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(result.stderr, b"")  # no progress line off a terminal
        return result

    def assert_png(self, path, flight, pass_number, columns=1, rows=1):
        chunks = png_chunks(path)
        kinds = [kind for kind, _ in chunks]
        ihdr = chunks[0][1]
        width, height, depth, colour_type = struct.unpack(">IIBB", ihdr[:10])
        self.assertEqual((width, height), (WIDTH * columns, HEIGHT * rows))
        self.assertEqual((colour_type, depth), (3, 8), "indexed, 8 bits")
        self.assertEqual(kinds.count(b"PLTE"), 1)
        self.assertNotIn(b"tRNS", kinds)
        plte = dict(chunks)[b"PLTE"]
        self.assertEqual(plte, flight.palette, "PLTE holds all 256 entries, widened")

        with Image.open(path) as image:
            self.assertEqual(image.mode, "P")
            self.assertEqual(bytes(image.getpalette()), flight.palette)
            self.assertEqual(
                image.tobytes(), scaled(flight.frames[pass_number], columns, rows),
                f"{path.name}: pixel indices are pass {pass_number}'s frame bytes",
            )

    def test_png_of_every_pass_is_the_raw_frame_and_palette(self):
        for scene, flight in self.flights.items():
            with self.subTest(scene=scene):
                out = flight.folder / "png-all"
                self.run_ok(scene, "--input", flight.script, "--png", out)
                names = sorted(p.name for p in out.iterdir())
                self.assertEqual(names, [f"frame-{n:05d}.png" for n in range(PASSES)])
                for n in range(PASSES):
                    self.assert_png(out / f"frame-{n:05d}.png", flight, n)

    def test_shots_and_pixel_shapes(self):
        flight = self.flights["mazewalk"]
        cases = [
            # LIST, shape options, the passes written, columns, rows
            ("0,3,5-7", [], [0, 3, 5, 6, 7], 1, 1),
            ("11,2-4,3", [], [2, 3, 4, 11], 1, 1),
            ("4", ["--scale", "3"], [4], 3, 3),
            ("1,9", ["--scale", "8"], [1, 9], 8, 8),
            ("10", ["--aspect"], [10], 5, 6),
        ]
        for index, (shots, shape, passes, columns, rows) in enumerate(cases):
            with self.subTest(shots=shots, shape=shape):
                out = flight.folder / f"shots-{index}"
                self.run_ok("mazewalk", "--input", flight.script, "--png", out,
                            "--shots", shots, *shape)
                names = sorted(p.name for p in out.iterdir())
                self.assertEqual(names, [f"frame-{n:05d}.png" for n in passes])
                for n in passes:
                    self.assert_png(out / f"frame-{n:05d}.png", flight, n, columns, rows)

    def assert_gif(self, path, flight, passes, delays, columns=1, rows=1):
        data = path.read_bytes()
        self.assertEqual(data[:6], b"GIF89a")
        width, height, flags = struct.unpack("<HHB", data[6:11])
        self.assertEqual((width, height), (WIDTH * columns, HEIGHT * rows))
        self.assertEqual(flags & 0x80, 0x80, "a global colour table")
        self.assertEqual(flags & 0x07, 7, "of 256 entries")
        self.assertEqual(data[13 : 13 + 768], flight.palette, "the palette, widened")

        with Image.open(path) as image:
            self.assertEqual(image.info.get("loop"), 0, "loops for ever")
            self.assertEqual(image.n_frames, len(passes))
            for index, pass_number in enumerate(passes):
                image.seek(index)
                self.assertEqual(image.mode, "P", f"image {index} has no local colour table")
                self.assertEqual(image.info["duration"], delays[index] * 10, f"image {index}")
                self.assertEqual(
                    image.tobytes(), scaled(flight.frames[pass_number], columns, rows),
                    f"image {index} is pass {pass_number}'s frame",
                )

    def test_gif_images_are_the_raw_frames_under_the_palette(self):
        for scene, flight in self.flights.items():
            with self.subTest(scene=scene):
                out = flight.folder / "flight.gif"
                self.run_ok(scene, "--input", flight.script, "--gif", out)
                self.assert_gif(out, flight, list(range(PASSES)), [2] * PASSES)

    def test_gif_every_fps_and_scale(self):
        flight = self.flights["plasmafly"]
        cases = [
            # options, the passes shown, the delays in centiseconds, columns, rows
            (["--every", "3", "--fps", "30"], [0, 3, 6, 9], [3, 4, 3, 3], 1, 1),
            (["--fps", "7"], list(range(PASSES)),
             [14, 15, 14, 14, 14, 15, 14, 14, 15, 14, 14, 14], 1, 1),
            (["--every", "5", "--fps", "1"], [0, 5, 10], [100] * 3, 1, 1),
            (["--every", "100"], [0], [2], 1, 1),
            (["--every", "4", "--scale", "2"], [0, 4, 8], [2] * 3, 2, 2),
            (["--every", "6", "--aspect"], [0, 6], [2] * 2, 5, 6),
        ]
        for index, (options, passes, delays, columns, rows) in enumerate(cases):
            with self.subTest(options=options):
                out = flight.folder / f"case-{index}.gif"
                self.run_ok("plasmafly", "--input", flight.script, "--gif", out, *options)
                self.assert_gif(out, flight, passes, delays, columns, rows)

    def test_all_outputs_of_one_run_agree(self):
        flight = self.flights["checkerfly"]
        out = flight.folder / "together"
        result = self.run_ok("checkerfly", "--input", flight.script, "--hash", "--raw", out,
                             "--png", out, "--shots", "2", "--gif", out / "f.gif")
        self.assertEqual(len(result.stdout.splitlines()), PASSES)
        self.assertEqual(read_frames(out), flight.frames)
        self.assert_png(out / "frame-00002.png", flight, 2)
        self.assert_gif(out / "f.gif", flight, list(range(PASSES)), [2] * PASSES)


class BadInputTest(unittest.TestCase):
    """One line on standard error, exit status 2, and no output left under its name."""

    def test_bad_input_table(self):
        with tempfile.TemporaryDirectory() as temp:
            root = Path(temp)
            (root / "a-file").write_text("x")
            (root / "a-folder").mkdir()
            script = root / "flight.txt"
            script.write_text(SCRIPT)
            (root / "escape.txt").write_bytes(b"0 0 0 0\n\x1b[31mX 0 0 0\n")
            run = ["mazewalk", "--frames", "5"]
            cases = [
                # arguments, what the line must say
                (run + ["--pngs", "out"], "unknown option '--pngs'"),
                (run + ["--png"], "--png: needs a value"),
                (run + ["--png", "out", "--shots", "5-3"], "--shots: '5-3'"),
                (run + ["--png", "out", "--shots", "1,,2"], "--shots: ''"),
                (run + ["--png", "out", "--shots", "x"], "--shots: 'x'"),
                (run + ["--png", "out", "--shots", "-1"], "--shots: '-1'"),
                (run + ["--png", "out", "--shots", "0,5"], "--shots: pass 5 is past"),
                (["mazewalk", "--input", script, "--png", "out", "--shots", "12"],
                 "--shots: pass 12 is past the flight's last pass, 11"),
                (run + ["--hash", "--shots", "0"], "--shots chooses the passes of --png"),
                (run + ["--png", "out", "--scale", "0"], "--scale: '0' is not a whole number in 1..8"),
                (run + ["--png", "out", "--scale", "9"], "--scale: '9'"),
                (run + ["--png", "out", "--scale", "2x"], "--scale: '2x'"),
                (run + ["--png", "out", "--scale", "2", "--aspect"], "--scale K or --aspect"),
                (run + ["--hash", "--scale", "2"], "--scale shapes --png DIR or --gif FILE"),
                (run + ["--hash", "--aspect"], "--aspect shapes"),
                (run + ["--gif", "out.gif", "--fps", "0"], "--fps: '0' is not a whole number in 1..50"),
                (run + ["--gif", "out.gif", "--fps", "51"], "--fps: '51'"),
                (run + ["--gif", "out.gif", "--fps", "12.5"], "--fps: '12.5'"),
                (run + ["--gif", "out.gif", "--every", "0"], "--every: '0'"),
                (run + ["--hash", "--fps", "25"], "--fps shapes --gif FILE"),
                (run + ["--hash", "--every", "2"], "--every shapes --gif FILE"),
                (run + ["--gif", root / "missing" / "out.gif"], "cannot write "),
                (run + ["--gif", root / "a-folder"], "is a folder"),
                (run + ["--png", root / "a-file"], "cannot create the output folder "),
                (run + ["--png", root / "a-file" / "sub"], "cannot create the output folder"),
                # A folder that takes no new file, even for root: found before the flight, so
                # --hash has printed nothing yet.
                (run + ["--hash", "--png", "/proc/self"], "cannot write /proc/self/frame-00000.png"),
                (run + ["--hash", "--png", "/proc/self", "--shots", "3"],
                 "cannot write /proc/self/frame-00003.png"),
                (run + ["--hash", "--gif", "/proc/self/f.gif"], "cannot write /proc/self/f.gif"),
                # Options given twice, or without their value, drop nothing silently.
                (run + ["--raw", "r1", "--raw", "r2"], "--raw is given twice"),
                (run + ["--frames", "7", "--hash"], "--frames is given twice"),
                (run + ["--hash", "--hash"], "--hash is given twice"),
                (run + ["--raw", "--hash"], "--raw: needs a value, and '--hash' is an option"),
                (["mazewalk", "--frames", "+-5", "--hash"], "--frames: '+-5' is not a whole"),
                (["mazewalk", "--frames", "5+", "--hash"], "--frames: '5+' is not a whole"),
                # What the terminal would take as a command, or as a line's end, is escaped,
                # and a long word is cut.
                (run + ["--\x1b[31m"], "unknown option '--\\x1b[31m'"),
                (run + ["--" + "x" * 5000], "unknown option '--" + "x" * 35 + "...'"),
                (run + ["--gif", root / "missing" / "a\nb.gif"],
                 "a\\x0ab.gif: No such file or directory"),
                (["mazewalk", "--input", root / "escape.txt", "--hash"],
                 "escape.txt:2: h '\\x1b[31mX' is not an integer"),
                (["mazewalk", "--input", "/dev/zero", "--hash"],
                 "/dev/zero:1: a line longer than 1024 bytes"),
                # A failed run takes away the folders it made (the check below the table).
                (run + ["--png", "new/deep/png", "--gif", "a-folder"], "a-folder: is a folder"),
                (run + ["--raw", "new/raw", "--png", "new/png", "--gif", "new"],
                 "new: is a folder"),
            ]
            for arguments, expected in cases:
                with self.subTest(arguments=" ".join(map(str, arguments))):
                    # An endless input is refused at once, not after reading it all.
                    result = flightcap(*arguments, cwd=root, timeout=10)
                    self.assertEqual(result.returncode, 2, result.stderr)
                    self.assertEqual(result.stdout, b"")
                    lines = result.stderr.decode().splitlines()
                    self.assertEqual(len(lines), 1, lines)
                    self.assertTrue(lines[0].startswith("flightcap: "), lines[0])
                    self.assertIn(expected, lines[0])
                    left = sorted(p.name for p in root.iterdir())
                    self.assertEqual(left, ["a-file", "a-folder", "escape.txt", "flight.txt"])

    def test_interrupted_run_leaves_no_unfinished_file_under_its_name(self):
        with tempfile.TemporaryDirectory() as temp:
            root = Path(temp)
            process = subprocess.Popen(
                [FLIGHTCAP, "checkerfly", "--frames", "100000", "--gif", root / "f.gif",
                 "--png", root / "png"], stderr=subprocess.DEVNULL)
            deadline = time.monotonic() + 30
            while len(list((root / "png").glob("*.png"))) < 20 and time.monotonic() < deadline:
                time.sleep(0.05)
            process.send_signal(signal.SIGKILL)
            process.wait()
            self.assertFalse((root / "f.gif").exists())
            # The unfinished GIF is recognisable by its hidden staging name.
            staging = [p.name for p in root.iterdir() if p.name not in ("png",)]
            self.assertEqual(len(staging), 1, staging)
            self.assertRegex(staging[0], r"^\.f\.gif\.[0-9a-f]{12}\.partial$")
            pictures = sorted((root / "png").glob("*.png"))
            self.assertGreaterEqual(len(pictures), 20)
            for picture in pictures:
                with Image.open(picture) as image:
                    image.load()  # a truncated file fails here


if __name__ == "__main__":
    FLIGHTCAP = os.path.abspath(sys.argv.pop(1))
    unittest.main(verbosity=2)
