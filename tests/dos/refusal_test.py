"""A program that cannot run says so in one line and ends with a non-zero status, leaving the
display alone. Here the memory is too little: HOG.COM stays resident in all but 32 KiB of
conventional memory, and each program needs more for its scene state.

usage: refusal_test.py DOS_BUILD_DIR"""

import json
import re
import sys
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[1] / "support"))
from dosbox import STATUS_LINES, DosDrive  # noqa: E402

MESSAGE = re.compile(r"^This program needs (\d+) KiB of free conventional memory\.$", re.M)


class RefusalTest(unittest.TestCase):
    def test_too_little_memory(self):
        for com in PROGRAMS:
            with self.subTest(program=com):
                drive = DosDrive([DOS_BUILD / "platform/dos" / com,
                                  DOS_BUILD / "tests/dos/programs/HOG.COM",
                                  DOS_BUILD / "tests/dos/programs/DISPLAY.COM"])
                self.addCleanup(drive.remove)
                drive.run_headless(["HOG.COM", com, *STATUS_LINES])
                self.assertEqual(drive.status(), "exit 1")
                mode, screen = drive.display()
                self.assertEqual(mode, 0x03)
                # The line follows the program's command line and is the only one it wrote.
                after = screen.split(f"C:\\>{com}\n", 1)[1].split("\n")
                self.assertRegex(after[0], MESSAGE)
                self.assertEqual(after[1], "")
                # The scene state, the row kernel's plane copies and tables and the stack need
                # more than the 32 KiB left free, and less than a PC's 640 KiB.
                self.assertTrue(32 < int(MESSAGE.match(after[0]).group(1)) < 640)

    def test_processor_before_the_386(self):
        # CPUCHECK.COM feeds the start-up's check the flags of older processors, then ends
        # through the check's refusal, as an 8086 or a 286 would.
        drive = DosDrive([DOS_BUILD / "tests/dos/programs/CPUCHECK.COM",
                          DOS_BUILD / "tests/dos/programs/DISPLAY.COM"])
        self.addCleanup(drive.remove)
        drive.run_headless(["CPUCHECK.COM", *STATUS_LINES])
        self.assertEqual(drive.file("CPUCHECK.TXT"),
                         b"8086 refused\r\n286 refused\r\n386 runs\r\n")
        self.assertEqual(drive.status(), "exit 1")
        mode, screen = drive.display()
        self.assertEqual(mode, 0x03)
        after = screen.split("C:\\>CPUCHECK.COM\n", 1)[1].split("\n")
        self.assertEqual(after[:2], ["This program needs a 386 or later processor.", ""])


if __name__ == "__main__":
    DOS_BUILD = Path(sys.argv[1])
    PROGRAMS = [program["dosFile"]
                for program in json.loads((DOS_BUILD / "programs.json").read_text())]
    unittest.main(argv=sys.argv[:1])
