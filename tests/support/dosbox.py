"""Runs DOS programs in DOSBox for the end-to-end tests and the DOS benchmark: a fresh C: drive
folder, a configuration with the cycles set explicitly, the program's exit status and display
state written by the autoexec into files of that folder (DOSBox's own exit status is always 0)."""

import os
import shutil
import subprocess
import tempfile
from pathlib import Path

# Fixed cycles make a run repeatable; 7000 draws about 15 to 18 frames a second.
FIXED_CYCLES = "fixed 7000"

# The autoexec tells the program's exit status apart with IF ERRORLEVEL (true for that status
# or above) and writes it to STATUS.TXT, then DISPLAY.COM records the mode it left.
STATUS_LINES = [
    "IF ERRORLEVEL 2 GOTO above1",
    "IF ERRORLEVEL 1 GOTO exit1",
    "ECHO exit 0 >STATUS.TXT",
    "GOTO recorded",
    ":exit1",
    "ECHO exit 1 >STATUS.TXT",
    "GOTO recorded",
    ":above1",
    "ECHO exit above 1 >STATUS.TXT",
    ":recorded",
    "DISPLAY.COM",
]


class DosDrive:
    """A temporary folder mounted as C:, holding copies of the given programs."""

    def __init__(self, programs):
        self.folder = Path(tempfile.mkdtemp(prefix="flight-dos-"))
        self.drive = self.folder / "c"
        self.captures = self.folder / "captures"
        self.drive.mkdir()
        for program in programs:
            shutil.copy(program, self.drive / Path(program).name)

    def remove(self):
        shutil.rmtree(self.folder, ignore_errors=True)

    def write_conf(self, autoexec, cycles=FIXED_CYCLES):
        lines = [
            "[sdl]",
            "output=surface",
            "autolock=false",
            "usescancodes=true",
            "sensitivity=100",
            "[dosbox]",
            f"captures={self.captures}",
            "[render]",
            "scaler=none",  # a 320 x 200 window in mode 13h
            "[cpu]",
            "core=normal" if cycles.startswith("fixed") else "core=dynamic",
            f"cycles={cycles}",
            "[mixer]",
            "nosound=true",
            "[speaker]",
            "pcspeaker=false",
            "[autoexec]",
            f"mount c {self.drive}",
            "c:",
            *autoexec,
            "exit",
        ]
        conf = self.folder / "dosbox.conf"
        conf.write_text("\n".join(lines) + "\n")
        return conf

    def environment(self, display=None):
        env = dict(os.environ)
        env["HOME"] = str(self.folder)  # DOSBox writes its default configuration there
        env["SDL_AUDIODRIVER"] = "dummy"
        if display is None:
            env["SDL_VIDEODRIVER"] = "dummy"
            env.pop("DISPLAY", None)
        else:
            env.pop("SDL_VIDEODRIVER", None)
            env["DISPLAY"] = display
        return env

    def run_headless(self, autoexec, timeout=60, cycles="max"):
        conf = self.write_conf(autoexec, cycles=cycles)
        subprocess.run(
            ["dosbox", "-conf", str(conf)],
            env=self.environment(),
            stdout=subprocess.DEVNULL,
            stderr=subprocess.DEVNULL,
            timeout=timeout,
            check=True,
        )

    def start_windowed(self, autoexec, display, cycles=FIXED_CYCLES):
        conf = self.write_conf(autoexec, cycles=cycles)
        return subprocess.Popen(
            ["dosbox", "-conf", str(conf)],
            env=self.environment(display),
            stdout=subprocess.DEVNULL,
            stderr=subprocess.DEVNULL,
        )

    def file(self, name):
        """A file the DOS side wrote, or None. DOS names are upper case."""
        path = self.drive / name
        return path.read_bytes() if path.exists() else None

    def status(self):
        text = self.file("STATUS.TXT")
        return None if text is None else text.decode("ascii").strip()

    def display(self):
        """The video mode byte DISPLAY.COM found, and the text screen in text mode."""
        text = self.file("DISPLAY.TXT")
        if text is None:
            return None, ""
        lines = text.decode("latin-1").split("\r\n")
        return int(lines[0].split()[1], 16), "\n".join(line.rstrip() for line in lines[1:])

    def queued_keys(self):
        """The keys DISPLAY.COM found waiting in the BIOS keyboard buffer, or None."""
        text = self.file("DISPLAY.TXT")
        return None if text is None else int(text.decode("latin-1").split("\r\n")[0].split()[3])
