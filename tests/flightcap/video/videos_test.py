"""flightcap --video, read back by an independent decoder (Debian's ffmpeg and ffprobe).

The lossless Matroska must decode to exactly the --raw frames, widened and scaled; the MP4 and
WebM must be what was asked (codec, profile, pixel format, size, frame count, rate, duration,
colour tags), and each of R, G and B, decoded with the matrix the stream declares, must reach
the quality mark against the exact frames. The small MP4 (--bitrate) must keep to its rate, and
every run's closing line must say truly what the file holds.

Usage: videos_test.py FLIGHTCAP
"""

import json
import os
import re
import threading
import signal
import subprocess
import sys
import tempfile
import time
import unittest
from pathlib import Path

from PIL import Image

sys.path.insert(0, str(Path(__file__).resolve().parents[2] / "support"))
from flightcap_files import fly_raw, read_frames, read_palette, widened  # noqa: E402

FLIGHTCAP = None
FFMPEG = "/usr/bin/ffmpeg"
FFPROBE = "/usr/bin/ffprobe"
WIDTH, HEIGHT = 320, 200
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


class Flight:
    """The --raw output of the scripted flight of one scene, and the pictures it must give."""

    def __init__(self, folder, scene):
        self.folder = folder
        self.script = folder / f"{scene}.txt"
        self.script.write_text(SCRIPT)
        raw = folder / f"{scene}-raw"
        fly_raw(FLIGHTCAP, scene, raw, "--input", self.script)
        self.frames = read_frames(raw)
        assert len(self.frames) == PASSES
        self.palette = widened(read_palette(raw))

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


# ffprobe's name of a stream's matrix, as the scale filter names it.
MATRICES = {"smpte170m": "bt601", "bt470bg": "bt601", "bt709": "bt709"}


def channel_psnrs(video, reference, width, height, fps, stream):
    """R, G and B PSNR of the video against the reference RGB frames, the video's YCbCr (if it
    is that) converted to RGB with the matrix and range the stream declares, as a browser does.
    Frames pair by their number: Matroska keeps times in whole milliseconds, and the filter
    would otherwise pair frames by rounded times."""
    convert = "format=gbrp"
    if stream["pix_fmt"] != "gbrp":
        matrix = MATRICES[stream["color_space"]]
        convert = (f"scale=in_color_matrix={matrix}:in_range={stream['color_range']}"
                   ":flags=bilinear+accurate_rnd+full_chroma_int,format=gbrp")
    result = subprocess.run(
        [FFMPEG, "-hide_banner", "-i", video, "-f", "rawvideo", "-pix_fmt", "rgb24", "-s",
         f"{width}x{height}", "-r", str(fps), "-i", reference, "-lavfi",
         f"[0:v]settb=1,setpts=N,{convert}[video];[1:v]settb=1,setpts=N,format=gbrp[ref];"
         "[video][ref]psnr",
         "-f", "null", "-"],
        capture_output=True,
        text=True,
        check=True,
    )
    line = next(l for l in result.stderr.splitlines() if "PSNR r:" in l)
    found = re.search(r"r:(\S+) g:(\S+) b:(\S+)", line)
    return [100.0 if v == "inf" else float(v) for v in found.groups()]


def reported_psnrs(line):
    """R, G and B of a closing line such as "...: R 41.2, G exact, B 38.3 dB"."""
    found = re.search(r"R (\S+), G (\S+), B (\S+) dB$", line)
    assert found, line
    return [100.0 if v == "exact" else float(v) for v in found.groups()]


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

    def record(self, scene, video, *options, script=None):
        """Writes the video, and returns the closing line that says what it holds."""
        script = script or self.flights[scene].script
        result = flightcap(scene, "--input", script, "--video", video, *options)
        self.assertEqual(result.returncode, 0, result.stderr.decode())
        lines = result.stderr.decode().splitlines()
        self.assertEqual(len(lines), 1, lines)
        self.assertTrue(lines[0].startswith(f"{video}: "), lines)
        self.assertIn(f"{video.stat().st_size / 1e6:.1f} MB", lines[0])
        self.assertEqual(sorted(p.name for p in video.parent.iterdir()), [video.name])
        return lines[0]

    def test_lossless_frames_are_the_widened_frames_exactly(self):
        for scene in SCENES:
            for options, (columns, rows) in [((), (5, 6)), (("--scale", "2"), (2, 2))]:
                with self.subTest(scene=scene, options=options):
                    folder = self.folder / f"mkv-{scene}-{columns}"
                    folder.mkdir()
                    video = folder / "flight.mkv"
                    line = self.record(scene, video, *options)
                    self.assertIn("FFV1 lossless RGB", line)
                    self.assertTrue(line.endswith("every frame exact"), line)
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

    def test_lossy_videos_are_as_asked_and_every_channel_reaches_the_mark(self):
        mp4 = ("h264", "High 4:4:4 Predictive", "gbrp", "gbr", "pc", "H.264 RGB")
        webm = ("vp9", "Profile 1", "gbrp", "gbr", "pc", "VP9 RGB")
        small = ("h264", "High", "yuv420p", "smpte170m", "tv", "H.264 4:2:0 BT.601")
        cases = [
            # format, stream, options, shape (columns, rows), every, fps, mark
            ("mp4", mp4, (), (5, 6), 1, 70, 38),
            ("webm", webm, (), (5, 6), 1, 70, 38),
            # The small file is judged by what its closing line says; its blue texture is lost.
            ("mp4", small, ("--bitrate", "2M"), (5, 6), 1, 70, None),
            ("mp4", mp4, ("--scale", "1", "--fps", "24", "--every", "3"), (1, 1), 3, 24, 38),
            ("webm", webm, ("--scale", "3", "--fps", "240", "--quality", "44"), (3, 3), 1, 240,
             44),
            ("mp4", mp4, ("--quality", "30"), (5, 6), 1, 70, 30),
        ]
        for scene in SCENES:
            for index, (extension, expected, options, (columns, rows), every, fps,
                        mark) in enumerate(cases):
                if scene != "checkerfly" and index >= 3:
                    continue  # the shaping options once; every scene at the default shape
                with self.subTest(scene=scene, extension=extension, options=options):
                    codec, profile, pix_fmt, space, colour_range, coding = expected
                    folder = self.folder / f"{extension}-{scene}-{index}"
                    folder.mkdir()
                    video = folder / f"flight.{extension}"
                    line = self.record(scene, video, *options)
                    self.assertIn(coding, line)
                    frames = len(range(0, PASSES, every))
                    width, height = WIDTH * columns, HEIGHT * rows
                    stream, container = probe(video)
                    self.assertEqual(stream["codec_name"], codec)
                    self.assertEqual(stream["profile"], profile)
                    self.assertEqual(stream["pix_fmt"], pix_fmt)
                    self.assertEqual((stream["width"], stream["height"]), (width, height))
                    self.assertEqual(int(stream["nb_read_frames"]), frames)
                    self.assertEqual(stream["avg_frame_rate"], f"{fps}/1")
                    self.assertEqual(stream["color_space"], space)
                    self.assertEqual(stream["color_range"], colour_range)
                    self.assertAlmostEqual(float(container["duration"]), frames / fps, delta=0.002)
                    if extension == "mp4":
                        boxes = top_level_boxes(video)
                        self.assertLess(boxes.index("moov"), boxes.index("mdat"), boxes)
                    reference = folder / "reference.rgb"
                    reference.write_bytes(self.flights[scene].rgb(columns, rows, every))
                    measured = channel_psnrs(video, reference, width, height, fps, stream)
                    reference.unlink()
                    # These flights are one sample run: the line reports all of the video.
                    reported = reported_psnrs(line)
                    for channel, (got, said) in enumerate(zip(measured, reported)):
                        self.assertAlmostEqual(min(got, 60), min(said, 60), delta=0.6,
                                               msg=f"channel {'RGB'[channel]}: {line}")
                    if mark is not None:
                        self.assertGreaterEqual(min(measured), mark, (measured, line))

    def test_a_small_mp4_keeps_to_its_rate(self):
        # Three seconds of a turning, climbing checkerfly flight: more than the rates allow.
        script = self.folder / "turning.txt"
        script.write_text("".join(f"{9 + n % 7} {n % 5 - 2} 1 0\n" for n in range(210)))
        for rate, bits in [("500k", 500_000), ("2M", 2_000_000)]:
            with self.subTest(rate=rate):
                folder = self.folder / f"rate-{rate}"
                folder.mkdir()
                video = folder / "small.mp4"
                line = self.record("checkerfly", video, "--bitrate", rate, script=script)
                self.assertIn(f"at most {bits // 1000} kbit/s", line)
                stream, container = probe(video)
                self.assertEqual(stream["pix_fmt"], "yuv420p")
                duration = float(container["duration"])
                # No second passes the rate: the whole is at most its duration's worth plus
                # one buffer of a second, and the container's own few kilobytes.
                self.assertLessEqual(video.stat().st_size, (duration + 1) * bits / 8 + 4096)
                self.assertGreater(video.stat().st_size, duration * bits / 8 / 4)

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
            (["--video", "out.mp4", "--quality", "19"], "--quality: '19'"),
            (["--video", "out.mp4", "--quality", "61"], "--quality: '61'"),
            (["--video", "out.mkv", "--quality", "40"], "out.mkv is lossless"),
            (["--raw", "raw", "--quality", "40"], "--quality shapes --video FILE"),
            (["--video", "out.mp4", "--bitrate", "2M", "--quality", "40"], "not both"),
            (["--video", "out.webm", "--bitrate", "2M"], "does not end in .mp4"),
            (["--video", "out.mkv", "--bitrate", "2M"], "out.mkv is lossless"),
            (["--video", "out.mp4", "--bitrate", "99k"], "--bitrate: '99k'"),
            (["--video", "out.mp4", "--bitrate", "101M"], "--bitrate: '101M'"),
            (["--video", "out.mp4", "--bitrate", "2G"], "--bitrate: '2G'"),
            (["--video", "out.mp4", "--bitrate", "-2M"], "--bitrate: '-2M'"),
            (["--video", "out.mp4", "--bitrate", "M"], "--bitrate: 'M'"),
            (["--video", "a-folder"], "does not end in .mp4"),
            (["--video", "a-file/out.mp4"], "cannot write a-file/out.mp4: Not a directory"),
            (["--video", "missing/out.webm"], "cannot write missing/out.webm: No such file"),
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
