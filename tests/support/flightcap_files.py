"""Running flightcap with --raw and reading what it writes, for the tests and the benchmarks.

A --raw folder holds palette.bin, the 256 palette entries as the VGA DAC takes them (R, G, B of
6 bits each, one byte apiece), and frames.bin, every pass's 320 x 200 palette indices, one frame
after another. A platform shows each entry widened to 8 bits as the DAC's output does: the six
bits, then their top two again, so 0 stays 0 and 63 becomes 255.

An input script (--input, --record, --play) holds one pass a line: the mouse's horizontal and
vertical motion, the button mask and a scan code, whole numbers apart; lines starting with # are
comments.
"""

import os
import subprocess

FRAME_BYTES = 320 * 200
PALETTE_BYTES = 256 * 3


class FlightcapFailed(Exception):
    """flightcap ended with a status other than 0; the message holds what it wrote."""


def fly_raw(flightcap, program, folder, *options):
    """Runs `flightcap PROGRAM OPTIONS... --raw FOLDER` (options such as "--input", path or
    "--frames", 3), quietly; raises FlightcapFailed where it fails."""
    command = [str(flightcap), program, *map(str, options), "--raw", str(folder)]
    result = subprocess.run(command, capture_output=True)
    if result.returncode != 0:
        raise FlightcapFailed(f"{' '.join(command)}: status {result.returncode}: "
                              f"{result.stderr.decode(errors='replace').strip()}")


def frame_count(folder):
    return os.path.getsize(os.path.join(folder, "frames.bin")) // FRAME_BYTES


def read_frames(folder, first=0):
    """The frames from pass `first` on, each as the 64,000 bytes of its palette indices."""
    with open(os.path.join(folder, "frames.bin"), "rb") as frames:
        frames.seek(first * FRAME_BYTES)
        data = frames.read()
    return [data[start:start + FRAME_BYTES] for start in range(0, len(data), FRAME_BYTES)]


def read_palette(folder):
    """The 768 bytes of palette.bin: 6-bit R, G, B per entry, as written."""
    with open(os.path.join(folder, "palette.bin"), "rb") as palette:
        return palette.read()


def widened(palette):
    """A 6-bit palette (or any of its bytes) as the 8-bit components a platform shows."""
    return bytes((value << 2) | (value >> 4) for value in palette)


def write_input_script(path, passes):
    """Writes passes, each a (h, v, buttons, scancode) tuple or a line of its four numbers."""
    with open(path, "w") as script:
        script.write("# h v buttons scancode\n")
        for step in passes:
            script.write((step if isinstance(step, str) else " ".join(map(str, step))) + "\n")


def read_input_script(path):
    """The script's passes as (h, v, buttons, scancode) tuples, or None where a line is not
    four whole numbers."""
    with open(path) as script:
        lines = [line.split() for line in script if line.strip() and not line.startswith("#")]
    try:
        passes = [tuple(int(field) for field in line) for line in lines]
    except ValueError:
        return None
    return passes if all(len(step) == 4 for step in passes) else None
