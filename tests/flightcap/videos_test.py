"""flightcap --video, read back by an independent decoder (Debian's ffmpeg and ffprobe).

The lossless Matroska must decode to exactly the --raw frames, widened and scaled; the MP4 and
WebM must be what was asked (codec, pixel format, size, frame count, rate, duration, colour
tags) and reach 40 dB luma PSNR against the exact frames converted with the matrix they declare.

Usage: videos_test.py FLIGHTCAP
"""

import json
import os
import threading
import signal
import subprocess
import sys
import tempfile
import time
import unittest
from pathlib import Path

from PIL import Image

FLIGHTCAP = None
FFMPEG = "/usr/bin/ffmpeg"
FFPROBE = "/usr/bin/ffprobe"
WIDTH, HEIGHT = 320, 200
FRAME_SIZE = WIDTH * HEIGHT
# Every program's scene, from the build's list of the programs.
SCENES = tuple(program["name"] for program in
               json.loads(Path(os.environ["FLIGHT_PROGRAMS"]).read_text()))

# A turning, climbing flight with the buttons held: the content that costs a lossy coder most.
SCRIPT = "".join(f"{h} {v} {b} 0\n" for h, v, b in [(9, -3, 1), (14, 2, 1), (-6, 5, 0), (20, -4, 2),
                                                     (25, 0, 1), (-30, 3, 0), (12, -2, 1),
                                                     (18, 6, 0), (-9, 0, 1), (5, -5, 2)])
PASSES = 10


def flightcap(*args, cwd=None):
    return subprocess.run([FLIGHTCAP, *map(str, args)], capture_output=True, cwd=cwd)


def widened(v):
    return (v << 2) | (v >> 4)


class Flight:
    """The --raw output of the scripted flight of one scene, and the pictures it must give."""

    def __init__(self, folder, scene):
        self.folder = folder
        self.script = folder / f"{scene}.txt"
        self.script.write_text(SCRIPT)
        raw = folder / f"{scene}-raw"
        result = flightcap(scene, "--input", self.script, "--raw", raw)
        assert result.returncode == 0, result.stderr
        data = (raw / "frames.bin").read_bytes()
        self.frames = [data[i : i + FRAME_SIZE] for i in range(0, len(data), FRAME_SIZE)]
        assert len(self.frames) == PASSES
        self.palette = bytes(widened(v) for v in (raw / "palette.bin").read_bytes())

    def rgb(self, columns, rows, every=1):
        """The frames of the video as RGB: each pixel its palette entry, in a columns x rows
        block (Pillow's own palette look-up and nearest-neighbour resize)."""
        pictures = []
        for frame in self.frames[::every]:
            image = Image.frombytes("P", (WIDTH, HEIGHT), frame)
            image.putpalette(self.palette)
            image = image.convert("RGB").resize(
                (WIDTH * columns, HEIGHT * rows), Image.Resampling.NEAREST
            )
            pictures.append(image.tobytes())
        return b"".join(pictures)


def decoded_rgb(video):
    return subprocess.run(
        [FFMPEG, "-v", "error", "-i", video, "-f", "rawvideo", "-pix_fmt", "rgb24", "-"],
        capture_output=True,
        check=True,
    ).stdout


def probe(video):
    result = subprocess.run(
        [FFPROBE, "-v", "error", "-count_frames", "-show_streams", "-show_format", "-of", "json",
         video],
        capture_output=True,
        check=True,
    )
    data = json.loads(result.stdout)
    assert len(data["streams"]) == 1, data
    return data["streams"][0], data["format"]


def luma_psnr(video, reference, width, height, fps):
    """Luma PSNR of the video against the reference RGB frames converted as the file declares:
    BT.709, limited range, 4:2:0. Frames pair by their number: Matroska keeps times in whole
    milliseconds, and the filter would otherwise pair frames by rounded times."""
    result = subprocess.run(
        [FFMPEG, "-hide_banner", "-i", video, "-f", "rawvideo", "-pix_fmt", "rgb24", "-s",
         f"{width}x{height}", "-r", str(fps), "-i", reference, "-lavfi",
         "[0:v]settb=1,setpts=N[video];[1:v]settb=1,setpts=N,scale=out_color_matrix=bt709:out_range=tv,"
         "format=yuv420p[ref];[video][ref]psnr",
         "-f", "null", "-"],
        capture_output=True,
        text=True,
        check=True,
    )
    line = next(l for l in result.stderr.splitlines() if "PSNR y:" in l)
    return float(line.split("PSNR y:")[1].split()[0])


def top_level_boxes(path):
    data = path.read_bytes()
    boxes, at = [], 0
    while at + 8 <= len(data):
        size = int.from_bytes(data[at : at + 4], "big")
        boxes.append(data[at + 4 : at + 8].decode("latin-1"))
        if size == 1:
            size = int.from_bytes(data[at + 8 : at + 16], "big")
        if size < 8:
            break
        at += size
    return boxes


class VideoTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.temporary = tempfile.TemporaryDirectory()
        cls.folder = Path(cls.temporary.name)
        cls.flights = {scene: Flight(cls.folder, scene) for scene in SCENES}

    @classmethod
    def tearDownClass(cls):
        cls.temporary.cleanup()

    def record(self, scene, video, *options):
        result = flightcap(scene, "--input", self.flights[scene].script, "--video", video,
                           *options)
        self.assertEqual(result.returncode, 0, result.stderr.decode())
        self.assertEqual(result.stderr, b"")
        self.assertEqual(sorted(p.name for p in video.parent.iterdir()), [video.name])
        return video

    def test_lossless_frames_are_the_widened_frames_exactly(self):
        for scene in SCENES:
            for options, (columns, rows) in [((), (5, 6)), (("--scale", "2"), (2, 2))]:
                with self.subTest(scene=scene, options=options):
                    folder = self.folder / f"mkv-{scene}-{columns}"
                    folder.mkdir()
                    video = self.record(scene, folder / "flight.mkv", *options)
                    stream, _ = probe(video)
                    self.assertEqual(stream["codec_name"], "ffv1")
                    self.assertEqual(int(stream["nb_read_frames"]), PASSES)
                    expected = self.flights[scene].rgb(columns, rows)
                    actual = decoded_rgb(video)
                    self.assertEqual(len(actual), len(expected))
                    if actual != expected:
                        at = next(i for i in range(len(actual)) if actual[i] != expected[i])
                        per_frame = 3 * WIDTH * columns * HEIGHT * rows
                        self.fail(f"frame {at // per_frame} differs at byte {at % per_frame}")

    def test_lossy_videos_are_as_asked_and_reach_40_db_luma(self):
        cases = [
            # format, codec, options, shape (columns, rows), every, fps
            ("mp4", "h264", (), (5, 6), 1, 70),
            ("webm", "vp9", (), (5, 6), 1, 70),
            ("mp4", "h264", ("--scale", "1", "--fps", "24", "--every", "3"), (1, 1), 3, 24),
            ("webm", "vp9", ("--scale", "3", "--fps", "240"), (3, 3), 1, 240),
        ]
        for scene in SCENES:
            for extension, codec, options, (columns, rows), every, fps in cases:
                if scene != "checkerfly" and options:
                    continue  # the shaping options once; every scene at the default shape
                with self.subTest(scene=scene, extension=extension, options=options):
                    folder = self.folder / f"{extension}-{scene}-{len(options)}"
                    folder.mkdir()
                    video = self.record(scene, folder / f"flight.{extension}", *options)
                    frames = len(range(0, PASSES, every))
                    width, height = WIDTH * columns, HEIGHT * rows
                    stream, container = probe(video)
                    self.assertEqual(stream["codec_name"], codec)
                    self.assertEqual(stream["pix_fmt"], "yuv420p")
                    self.assertEqual((stream["width"], stream["height"]), (width, height))
                    self.assertEqual(int(stream["nb_read_frames"]), frames)
                    self.assertEqual(stream["avg_frame_rate"], f"{fps}/1")
                    self.assertEqual(stream["color_space"], "bt709")
                    self.assertEqual(stream["color_range"], "tv")
                    self.assertAlmostEqual(float(container["duration"]), frames / fps, delta=0.002)
                    if extension == "mp4":
                        boxes = top_level_boxes(video)
                        self.assertLess(boxes.index("moov"), boxes.index("mdat"), boxes)
                    reference = folder / "reference.rgb"
                    reference.write_bytes(self.flights[scene].rgb(columns, rows, every))
                    self.assertGreaterEqual(luma_psnr(video, reference, width, height, fps), 40.0)
                    reference.unlink()

    def test_bad_options_and_outputs_write_nothing(self):
        folder = self.folder / "bad"
        folder.mkdir()
        (folder / "a-file").write_text("")
        (folder / "a-folder").mkdir()
        script = self.flights["checkerfly"].script
        cases = [
            (["--video", "out.avi"], "does not end in .mp4"),
            (["--video", "out"], "does not end in .mp4"),
            (["--video", "out.mp4", "--fps", "0"], "--fps: '0'"),
            (["--video", "out.mp4", "--fps", "241"], "--fps: '241'"),
            (["--gif", "out.gif", "--video", "out.mp4", "--fps", "60"], "in 1..50"),
            (["--raw", "raw", "--every", "2"], "--every shapes --gif FILE or --video FILE"),
            (["--raw", "raw", "--fps", "30"], "--fps shapes --gif FILE or --video FILE"),
            (["--raw", "raw", "--aspect"], "--aspect shapes"),
            (["--video", "out.mp4", "--scale", "2", "--aspect"], "not both"),
            (["--video", "out.mp4", "--scale", "9"], "--scale: '9'"),
            (["--video", "a-folder"], "does not end in .mp4"),
            (["--video", "a-file/out.mp4"], "a-file/out.mp4: cannot be written"),
            (["--video", "missing/out.webm"], "missing/out.webm: cannot be written"),
        ]
        (folder / "folder.mkv").mkdir()
        cases.append((["--video", "folder.mkv"], "folder.mkv: is a folder"))
        before = sorted(p.name for p in folder.iterdir())
        for arguments, message in cases:
            with self.subTest(arguments=arguments):
                result = flightcap("checkerfly", "--input", script, *arguments, cwd=folder)
                self.assertEqual(result.returncode, 2, result.stderr)
                lines = result.stderr.decode().splitlines()
                self.assertEqual(len(lines), 1, lines)
                self.assertTrue(lines[0].startswith("flightcap: "), lines)
                self.assertIn(message, lines[0])
                self.assertEqual(sorted(p.name for p in folder.iterdir()), before)

    def test_a_pipe_takes_webm_in_order_and_refuses_mp4(self):
        folder = self.folder / "pipes"
        folder.mkdir()
        script = self.flights["checkerfly"].script
        for extension, status in [("webm", 0), ("mp4", 2)]:
            with self.subTest(extension=extension):
                fifo = folder / f"pipe.{extension}"
                os.mkfifo(fifo)
                received = bytearray()
                reader = threading.Thread(target=lambda: received.extend(fifo.read_bytes()))
                reader.start()
                result = flightcap("checkerfly", "--input", script, "--video", fifo)
                reader.join(timeout=30)
                self.assertEqual(result.returncode, status, result.stderr)
                if status == 0:
                    copy = folder / "received.webm"
                    copy.write_bytes(received)
                    stream, _ = probe(copy)
                    self.assertEqual(int(stream["nb_read_frames"]), PASSES)
                else:
                    self.assertEqual(len(result.stderr.decode().splitlines()), 1)
                    self.assertIn("an MP4 needs a file", result.stderr.decode())

    def test_a_stop_signal_removes_the_staging_file(self):
        for extension in ("mp4", "mkv"):  # the lossy formats first run their trial
            with self.subTest(extension=extension):
                folder = self.folder / f"signal-{extension}"
                folder.mkdir()
                process = subprocess.Popen(
                    [FLIGHTCAP, "checkerfly", "--frames", "100000", "--video",
                     folder / f"long.{extension}"], stderr=subprocess.PIPE)
                deadline = time.monotonic() + 30
                while not any(folder.iterdir()) and time.monotonic() < deadline:
                    time.sleep(0.02)
                time.sleep(1.0)  # well into the trial or the flight
                staged = [p.name for p in folder.iterdir()]
                self.assertEqual(len(staged), 1, staged)
                self.assertTrue(staged[0].startswith(f".long.{extension}."), staged)
                process.send_signal(signal.SIGTERM)
                _, error = process.communicate(timeout=30)
                self.assertEqual(process.returncode, -signal.SIGTERM, error)
                self.assertEqual(list(folder.iterdir()), [])


if __name__ == "__main__":
    FLIGHTCAP = str(Path(sys.argv.pop(1)).resolve())
    unittest.main()
