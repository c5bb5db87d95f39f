"""flightcap's outputs under faults: devices, links, concurrent runs, signals, failed runs.

Usage: outputs_test.py FLIGHTCAP
"""

import ctypes
import fcntl
import os
import pty
import shutil
import re
import signal
import stat
import subprocess
import sys
import tempfile
import threading
import time
import unittest
from pathlib import Path

FLIGHTCAP = None
STAGING = re.compile(r"^\..+\.[0-9a-f]{12}\.partial$")


def flightcap(*args, **kwargs):
    return subprocess.run([FLIGHTCAP, *map(str, args)], capture_output=True, **kwargs)


def die_with_this_test():
    """In the child before exec: a long run ends when the test does, however the test ends
    (a failed assertion, a timeout's kill), instead of writing gigabytes on its own."""
    PR_SET_PDEATHSIG = 1
    ctypes.CDLL(None, use_errno=True).prctl(PR_SET_PDEATHSIG, signal.SIGKILL)


def read_until_closed(descriptor, chunks):
    while True:
        try:
            chunk = os.read(descriptor, 65536)
        except OSError:  # EIO once the terminal's last writer has gone
            return
        if not chunk:
            return
        chunks.append(chunk)


def names(folder):
    return sorted(p.name for p in Path(folder).iterdir())


class Folder(unittest.TestCase):
    def setUp(self):
        self.temp = tempfile.TemporaryDirectory()
        self.root = Path(self.temp.name)

    def tearDown(self):
        self.temp.cleanup()

    def gif_of(self, scene, frames):
        path = self.root / f"expected-{scene}-{frames}.gif"
        result = flightcap(scene, "--frames", frames, "--gif", path)
        self.assertEqual(result.returncode, 0, result.stderr)
        return path.read_bytes()


class DevicesAndLinksTest(Folder):
    def test_a_pipe_behind_a_name_is_streamed_into(self):
        expected = self.gif_of("checkerfly", 5)
        (self.root / "d").mkdir()
        os.symlink("/proc/self/fd/1", self.root / "d" / "stdout")
        # The link of /dev/stdout, made here: a fault would replace this one, not the machine's.
        cases = [
            # the name, standard output
            (self.root / "d" / "stdout", subprocess.PIPE),
            # standard output a regular file: the file behind the link gets the GIF
            (self.root / "d" / "stdout", "file"),
        ]
        for name, out in cases:
            with self.subTest(name=str(name), out=str(out)):
                if out == "file":
                    with open(self.root / "p.gif", "wb") as target:
                        result = subprocess.run(
                            [FLIGHTCAP, "checkerfly", "--frames", "5", "--gif", name],
                            stdout=target, stderr=subprocess.PIPE)
                    shown = (self.root / "p.gif").read_bytes()
                else:
                    result = flightcap("checkerfly", "--frames", 5, "--gif", name)
                    shown = result.stdout
                self.assertEqual(result.returncode, 0, result.stderr)
                self.assertEqual(shown, expected)
                self.assertTrue((self.root / "d" / "stdout").is_symlink())
                self.assertEqual(names(self.root / "d"), ["stdout"])

    def test_names_that_are_no_file_to_replace_are_written_through_or_refused(self):
        """A link is never renamed over: a link to nothing is refused (cp: "not writing through
        dangling symlink"), a name of one of the run's own descriptors is written through that
        descriptor as it stands, and a closed descriptor refused."""
        gif = self.gif_of("mazewalk", 3)
        (self.root / "d").mkdir()
        stdout = self.root / "d" / "stdout"
        os.symlink("/proc/self/fd/1", stdout)
        os.symlink("missing.gif", self.root / "d" / "dangling.gif")
        os.symlink(self.root / "d" / "stdout", self.root / "d" / "stdout-again")
        log = self.root / "log.txt"
        cases = [
            # the name, what standard output is, exit status, what the line says
            ("dangling.gif", "pipe", 2, "is a link to a missing file, not written through"),
            ("stdout", "closed", 2, "cannot be written (Bad file descriptor)"),
            ("stdout-again", "closed", 2, "cannot be written (Bad file descriptor)"),
            ("stdout", "append", 0, ""),
            ("stdout-again", "append", 0, ""),
            ("/proc/self/fd/1", "append", 0, ""),
            ("stdout", "terminal", 0, ""),
        ]
        for name, out, status, line in cases:
            with self.subTest(name=name, out=out):
                log.write_bytes(b"earlier lines\n")
                command = [FLIGHTCAP, "mazewalk", "--frames", "3", "--gif",
                           name if name.startswith("/") else self.root / "d" / name]
                shown = b""
                if out == "append":
                    with open(log, "ab") as target:
                        result = subprocess.run(command, stdout=target, stderr=subprocess.PIPE)
                elif out == "closed":
                    result = subprocess.run(command, stderr=subprocess.PIPE,
                                            preexec_fn=lambda: os.close(1))
                elif out == "terminal":
                    leader, follower = pty.openpty()
                    chunks = []
                    reader = threading.Thread(target=read_until_closed, args=(leader, chunks))
                    reader.start()
                    result = subprocess.run(command, stdout=follower, stderr=subprocess.PIPE)
                    os.close(follower)
                    reader.join()
                    os.close(leader)
                    shown = b"".join(chunks)
                else:
                    result = subprocess.run(command, capture_output=True)
                    shown = result.stdout
                self.assertEqual(result.returncode, status, result.stderr)
                self.assertIn(line, result.stderr.decode())
                self.assertEqual(names(self.root / "d"),
                                 ["dangling.gif", "stdout", "stdout-again"])
                self.assertTrue(all((self.root / "d" / n).is_symlink()
                                    for n in names(self.root / "d")))
                self.assertEqual(os.readlink(stdout), "/proc/self/fd/1")
                if out == "append":
                    self.assertEqual(log.read_bytes(), b"earlier lines\n" + gif)
                else:
                    self.assertEqual(log.read_bytes(), b"earlier lines\n")
                if out == "terminal":
                    self.assertTrue(shown.startswith(b"GIF89a"), shown[:16])
                if status != 0:
                    self.assertEqual(shown, b"")
                    self.assertFalse(os.path.exists(self.root / "d" / "missing.gif"))

    def test_a_device_stays_a_device(self):
        if os.geteuid() != 0:
            self.skipTest("making a device node needs root")
        os.mknod(self.root / "null", 0o666 | stat.S_IFCHR, os.makedev(1, 3))
        result = flightcap("checkerfly", "--frames", 5, "--gif", self.root / "null")
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertTrue(stat.S_ISCHR(os.lstat(self.root / "null").st_mode))
        self.assertEqual(names(self.root), ["null"])

    def full_device(self):
        """As root a node of the test's own (as /dev/full), so that a fault replaces that node and
        never the machine's device; without root /dev cannot be written and /dev/full is safe."""
        if os.geteuid() != 0:
            return Path("/dev/full")
        node = self.root / "full"
        os.mknod(node, 0o666 | stat.S_IFCHR, os.makedev(1, 7))
        try:
            open(node, "ab").close()
        except OSError as error:
            self.skipTest(f"a device node here cannot be opened: {error}")
        return node

    def test_a_full_device_fails_with_its_reason(self):
        full = self.full_device()
        result = flightcap("checkerfly", "--frames", 5, "--gif", full)
        self.assertEqual(result.returncode, 2)
        self.assertEqual(result.stderr,
                         f"flightcap: {full}: write failed (No space left on device)\n".encode())
        self.assertTrue(stat.S_ISCHR(os.lstat(full).st_mode))

    def test_a_planted_staging_link_is_not_followed(self):
        (self.root / "victim.txt").write_text("victim")
        os.symlink("victim.txt", self.root / "o.gif.partial")
        os.mkdir(self.root / "raw")
        os.symlink("../victim.txt", self.root / "raw" / "frames.bin.partial")
        result = flightcap("checkerfly", "--frames", 5, "--gif", self.root / "o.gif",
                           "--raw", self.root / "raw")
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual((self.root / "victim.txt").read_text(), "victim")
        self.assertFalse((self.root / "o.gif").is_symlink())
        self.assertEqual((self.root / "o.gif").read_bytes(), self.gif_of("checkerfly", 5))
        self.assertEqual(names(self.root / "raw"),
                         ["frames.bin", "frames.bin.partial", "palette.bin", "texture.bin"])


class ConcurrentRunsTest(Folder):
    def test_two_runs_of_one_name_each_leave_a_whole_file(self):
        same = self.root / "same.gif"
        runs = [subprocess.Popen([FLIGHTCAP, scene, "--frames", "150", "--gif", same],
                                 stderr=subprocess.PIPE) for scene in ("checkerfly", "plasmafly")]
        for run in runs:
            _, error = run.communicate()
            self.assertEqual(run.returncode, 0, error)
        result = same.read_bytes()
        self.assertIn(result, (self.gif_of("checkerfly", 150), self.gif_of("plasmafly", 150)))
        self.assertFalse([n for n in names(self.root) if STAGING.match(n)])


class FailedRunsTest(Folder):
    def test_a_run_that_fails_leaves_nothing_new(self):
        (self.root / "raw" / "frames.bin").mkdir(parents=True)
        cases = [
            # arguments, what the line must say
            (["--raw", "raw"], "raw/frames.bin: is a folder, not a file to write"),
            (["--gif", ""], "'' names a folder"),
            (["--png", "new/deep/png", "--gif", "new/x/"], "names a folder"),
            (["--raw", "new/deep/raw", "--gif", "new"], "new: is a folder"),
        ]
        for arguments, expected in cases:
            with self.subTest(arguments=arguments):
                result = flightcap("checkerfly", "--frames", 2000, *arguments, cwd=self.root)
                self.assertEqual(result.returncode, 2, result.stderr)
                self.assertIn(expected, result.stderr.decode())
                self.assertEqual(names(self.root), ["raw"])
                self.assertEqual(names(self.root / "raw"), ["frames.bin"])


class SignalTest(Folder):
    def start_long_run(self, root):
        process = subprocess.Popen(
            [FLIGHTCAP, "checkerfly", "--frames", "100000", "--raw", root / "out" / "raw",
             "--gif", root / "f.gif", "--png", root / "png"],
            stderr=subprocess.PIPE, preexec_fn=die_with_this_test)
        self.addCleanup(process.kill)
        deadline = time.monotonic() + 30
        while time.monotonic() < deadline:
            if len(list((root / "png").glob("*.png"))) >= 3:
                return process
            time.sleep(0.02)
        process.kill()
        self.fail("the run did not get going")

    def test_a_stop_signal_removes_staging_files_and_ends_with_the_signal(self):
        for number in (signal.SIGINT, signal.SIGTERM, signal.SIGHUP):
            with self.subTest(signal=number.name):
                root = self.root / number.name
                root.mkdir()
                process = self.start_long_run(root)
                self.assertTrue([n for n in names(root / "out" / "raw") if STAGING.match(n)])
                process.send_signal(number)
                _, error = process.communicate(timeout=30)
                self.assertEqual(process.returncode, -number, error)
                self.assertEqual(names(root), ["png"])
                left = [n for n in names(root / "png") if not re.match(r"frame-\d+\.png$", n)]
                self.assertEqual(left, [])

    def test_after_a_kill_the_leftovers_are_hidden_staging_names_a_later_run_ignores(self):
        process = self.start_long_run(self.root)
        process.kill()
        process.communicate()
        left = names(self.root / "out" / "raw")
        self.assertEqual(len(left), 3)
        self.assertTrue(all(STAGING.match(n) for n in left), left)
        result = flightcap("checkerfly", "--frames", 3, "--raw", self.root / "out" / "raw")
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(names(self.root / "out" / "raw"),
                         sorted(left + ["frames.bin", "palette.bin", "texture.bin"]))
        self.assertEqual((self.root / "out" / "raw" / "frames.bin").stat().st_size, 3 * 64000)


if __name__ == "__main__":
    FLIGHTCAP = os.path.abspath(sys.argv.pop(1))
    unittest.main(verbosity=2)
