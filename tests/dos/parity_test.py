"""The engine built for DOS draws what the host build draws: RECORDER.COM flies each scene on
DOSBox's real VGA (mode switch, DAC ports, display memory) with scripted input and writes the
palette read back from the DAC and every frame; the host's flight recorder flies the same script.
The two must be identical byte for byte.

usage: parity_test.py FLIGHTCAP DOS_BUILD_DIR INPUT_SCRIPT"""

import json
import struct
import sys
import tempfile
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[1] / "support"))
from dosbox import STATUS_LINES, DosDrive  # noqa: E402
from flightcap_files import (FRAME_BYTES, PALETTE_BYTES, fly_raw, read_frames,  # noqa: E402
                             read_palette)



def script_steps(path):
    steps = []
    for line in Path(path).read_text().splitlines():
        words = line.split()
        if words and not words[0].startswith("#"):
            steps.append(tuple(int(word) for word in words))
    return steps


def first_difference(dos, host):
    """Where two recordings part, in the terms of the recording."""
    for at, (a, b) in enumerate(zip(dos, host)):
        if a != b:
            break
    else:
        return f"lengths differ: DOS {len(dos)} bytes, host {len(host)}"
    if at < PALETTE_BYTES:
        return f"palette entry {at // 3} differs"
    frame, offset = divmod(at - PALETTE_BYTES, FRAME_BYTES)
    return f"frame {frame} differs first at row {offset // 320}, column {offset % 320}"


class ParityTest(unittest.TestCase):
    def test_dos_frames_equal_host_frames(self):
        steps = script_steps(SCRIPT)
        drive = DosDrive([DOS_BUILD / "tests/dos/programs/RECORDER.COM",
                          DOS_BUILD / "tests/dos/programs/DISPLAY.COM"])
        self.addCleanup(drive.remove)
        (drive.drive / "SCRIPT.BIN").write_bytes(b"".join(
            struct.pack("<hhHBB", h, v, buttons, code, 0) for h, v, buttons, code in steps))
        drive.run_headless(["RECORDER.COM", *STATUS_LINES])
        self.assertEqual(drive.status(), "exit 0")

        with tempfile.TemporaryDirectory() as host:
            for scene, output in SCENES:
                with self.subTest(scene=scene):
                    folder = Path(host) / scene
                    fly_raw(FLIGHTCAP, scene, folder, "--input", SCRIPT)
                    expected = read_palette(folder) + b"".join(read_frames(folder))
                    recorded = drive.file(output)
                    self.assertIsNotNone(recorded, f"RECORDER.COM wrote no {output}")
                    # The script ends with Esc in pass 38, so both fly 38 frames.
                    self.assertEqual(len(expected), PALETTE_BYTES + 38 * FRAME_BYTES)
                    if recorded != expected:
                        self.fail(f"{scene}: {first_difference(recorded, expected)}")


if __name__ == "__main__":
    FLIGHTCAP, DOS_BUILD, SCRIPT = sys.argv[1], Path(sys.argv[2]), sys.argv[3]
    # Each program of the DOS build, and the file RECORDER.COM names after its DOS program.
    SCENES = [(program["name"], program["dosFile"].replace(".COM", ".OUT"))
              for program in json.loads((DOS_BUILD / "programs.json").read_text())]
    unittest.main(argv=sys.argv[:1])
