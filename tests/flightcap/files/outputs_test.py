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
            ("stdout", "closed", 2, "/d/stdout: Bad file descriptor"),
            ("stdout-again", "closed", 2, "/d/stdout-again: Bad file descriptor"),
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
        """Opened, then refused every byte: the run's failure (status 1), not the caller's."""
        full = self.full_device()
        result = flightcap("checkerfly", "--frames", 5, "--gif", full)
        self.assertEqual(result.returncode, 1)
        self.assertEqual(result.stderr,
                         f"flightcap: cannot write {full}: No space left on device\n".encode())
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


class PermissionTest(Folder):
    def test_a_file_its_user_may_not_write_is_refused_before_the_flight(self):
        if os.geteuid() != 0 or shutil.which("setpriv") is None:
            self.skipTest("running as nobody needs root and setpriv")
        os.chmod(self.root, 0o755)
        folder = self.root / "nobody"
        folder.mkdir()
        os.chown(folder, 65534, 65534)
        for name in ("keep.gif", "keep.mkv", "keep.txt"):
            (folder / name).write_bytes(b"keep")
            os.chown(folder / name, 65534, 65534)
            os.chmod(folder / name, 0o444)
        cases = [
            ["--frames", "3", "--gif", "keep.gif"],
            ["--frames", "3", "--video", "keep.mkv"],
            ["--frames", "3", "--raw", "."],  # the folder takes files: this one runs
            ["--record", "keep.txt"],
        ]
        for arguments in cases:
            with self.subTest(arguments=arguments):
                result = subprocess.run(
                    ["setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", FLIGHTCAP,
                     "checkerfly", *arguments], capture_output=True, cwd=folder,
                    env={**os.environ, "DISPLAY": ""})
                if arguments[-1] == ".":
                    self.assertEqual(result.returncode, 0, result.stderr)
                    continue
                self.assertEqual(result.returncode, 2, result.stderr)
                self.assertEqual(result.stderr.decode(),
                                 f"flightcap: cannot write {arguments[-1]}: Permission denied\n")
        for name in ("keep.gif", "keep.mkv", "keep.txt"):
            self.assertEqual((folder / name).read_bytes(), b"keep")
        self.assertEqual(names(folder), ["frames.bin", "keep.gif", "keep.mkv", "keep.txt",
                                         "palette.bin", "texture.bin"])

    def test_root_replacing_a_file_keeps_its_owner_and_mode(self):
        if os.geteuid() != 0:
            self.skipTest("giving a file away needs root")
        kept = self.root / "kept.gif"
        kept.write_bytes(b"old")
        os.chown(kept, 65534, 65534)
        os.chmod(kept, 0o640)
        result = flightcap("checkerfly", "--frames", 3, "--gif", kept)
        self.assertEqual(result.returncode, 0, result.stderr)
        found = kept.stat()
        self.assertEqual((found.st_uid, found.st_gid, stat.S_IMODE(found.st_mode)),
                         (65534, 65534, 0o640))
        self.assertEqual(kept.read_bytes(), self.gif_of("checkerfly", 3))


    def test_a_file_with_two_names_is_written_over_in_place(self):
        kept = self.root / "kept.gif"
        kept.write_bytes(b"old" * 100000)
        os.link(kept, self.root / "other-name.gif")
        before = kept.stat()
        result = flightcap("checkerfly", "--frames", 3, "--gif", kept)
        self.assertEqual(result.returncode, 0, result.stderr)
        gif = self.gif_of("checkerfly", 3)
        self.assertEqual(kept.read_bytes(), gif)
        self.assertEqual((self.root / "other-name.gif").read_bytes(), gif)
        after = kept.stat()
        self.assertEqual((after.st_ino, after.st_nlink), (before.st_ino, 2))
        self.assertFalse([n for n in names(self.root) if STAGING.match(n)])


class DurabilityTest(Folder):
    def test_a_staged_file_and_its_folder_reach_the_disk_before_and_after_the_rename(self):
        if shutil.which("strace") is None:
            self.skipTest("needs strace (Debian package strace)")
        trace = self.root / "trace.txt"
        result = subprocess.run(
            ["strace", "-f", "-qq", "-o", trace, "-e", "trace=openat,fsync,fdatasync,rename",
             FLIGHTCAP, "checkerfly", "--frames", "3", "--gif", "o.gif"],
            capture_output=True, cwd=self.root,
            # LeakSanitizer cannot run under ptrace; the sanitizers' other checks still do.
            env={**os.environ, "ASAN_OPTIONS": os.environ.get("ASAN_OPTIONS", "") +
                 ":detect_leaks=0"})
        self.assertEqual(result.returncode, 0, result.stderr)
        calls = trace.read_text().splitlines()
        staging = [i for i, line in enumerate(calls)
                   if "openat(" in line and ".o.gif." in line and "O_CREAT" in line]
        self.assertEqual(len(staging), 1, calls)
        descriptor = calls[staging[0]].rsplit("= ", 1)[1].strip()
        renamed = [i for i, line in enumerate(calls) if "rename(" in line and '"o.gif"' in line]
        self.assertEqual(len(renamed), 1, calls)
        synced = [i for i, line in enumerate(calls)
                  if re.search(rf"f(data)?sync\({descriptor}\)", line)]
        self.assertTrue(synced and staging[0] < synced[0] < renamed[0], calls)
        folder = [i for i, line in enumerate(calls)
                  if i > renamed[0] and "O_DIRECTORY" in line and re.search(r'"\."', line)]
        self.assertTrue(folder, calls)
        folder_descriptor = calls[folder[0]].rsplit("= ", 1)[1].strip()
        self.assertTrue(any(re.search(rf"fsync\({folder_descriptor}\)", line)
                            for line in calls[folder[0]:]), calls)


class RawFolderLockTest(Folder):
    def test_the_three_files_are_put_in_place_under_a_lock_of_the_folder(self):
        """Runs into one folder at once take turns at putting their three files there: while
        another holds the folder's lock, none of them appears."""
        raw = self.root / "raw"
        raw.mkdir()
        held = os.open(raw, os.O_RDONLY | os.O_DIRECTORY)
        fcntl.flock(held, fcntl.LOCK_EX)
        process = subprocess.Popen([FLIGHTCAP, "mazewalk", "--frames", "3", "--raw", raw],
                                   stderr=subprocess.PIPE, preexec_fn=die_with_this_test)
        self.addCleanup(process.kill)
        deadline = time.monotonic() + 30
        while len(names(raw)) < 3 and time.monotonic() < deadline:  # the three staging files
            time.sleep(0.02)
        time.sleep(0.5)  # long enough for a run that does not wait to put them in place
        self.assertIsNone(process.poll())
        self.assertTrue(all(STAGING.match(n) for n in names(raw)), names(raw))
        fcntl.flock(held, fcntl.LOCK_UN)
        os.close(held)
        _, error = process.communicate(timeout=30)
        self.assertEqual(process.returncode, 0, error)
        self.assertEqual(names(raw), ["frames.bin", "palette.bin", "texture.bin"])


class BrokenPipeTest(Folder):
    def test_a_reader_that_leaves_ends_the_run_and_its_files_go(self):
        """The first write into a pipe without a reader ends the run; what the run made goes,
        then it ends by SIGPIPE, or, where the caller ignores SIGPIPE, as a failed write (status 1)."""
        for ignored in (False, True):
            with self.subTest(sigpipe_ignored=ignored):
                root = self.root / f"ignored-{ignored}"
                root.mkdir()

                def start():
                    die_with_this_test()
                    if ignored:
                        signal.signal(signal.SIGPIPE, signal.SIG_IGN)

                process = subprocess.Popen(
                    [FLIGHTCAP, "checkerfly", "--frames", "100000", "--hash", "--gif", "out.gif",
                     "--raw", "rawdir"],
                    stdout=subprocess.PIPE, stderr=subprocess.PIPE, cwd=root, preexec_fn=start)
                self.addCleanup(process.kill)
                process.stdout.readline()
                process.stdout.close()
                # A run that flew on would take minutes and write 6.4 GB.
                error = process.stderr.read()
                process.stderr.close()
                process.wait(timeout=60)
                if ignored:
                    self.assertEqual(process.returncode, 1, error)
                    self.assertEqual(error, b"flightcap: cannot write standard output: "
                                            b"Broken pipe\n")
                else:
                    self.assertEqual(process.returncode, -signal.SIGPIPE, error)
                    self.assertEqual(error, b"")
                self.assertEqual(names(root), [])

    def test_a_fifo_whose_reader_leaves_early(self):
        fifo = self.root / "fifo"
        os.mkfifo(fifo)
        process = subprocess.Popen(
            [FLIGHTCAP, "checkerfly", "--frames", "100000", "--gif", fifo, "--png", "png"],
            stderr=subprocess.PIPE, cwd=self.root, preexec_fn=die_with_this_test)
        self.addCleanup(process.kill)
        with open(fifo, "rb") as reader:
            reader.read(100)
            deadline = time.monotonic() + 30
            while (not (self.root / "png").exists() or len(names(self.root / "png")) < 3) and \
                    time.monotonic() < deadline:
                time.sleep(0.02)
        _, error = process.communicate(timeout=60)
        self.assertEqual(process.returncode, -signal.SIGPIPE, error)
        self.assertEqual(names(self.root), ["fifo"])


class FailedPicturesTest(Folder):
    def test_a_failed_run_of_many_files_removes_the_ones_it_wrote(self):
        folder = self.root / "png"
        (folder / "frame-00001.png").mkdir(parents=True)
        (folder / "earlier.txt").write_text("earlier")
        result = flightcap("checkerfly", "--frames", 6, "--png", folder)
        self.assertEqual(result.returncode, 2, result.stderr)
        self.assertIn("frame-00001.png", result.stderr.decode())
        self.assertEqual(names(folder), ["earlier.txt", "frame-00001.png"])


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
                # The pictures finished go too: a stopped run is not a short good one.
                self.assertEqual(names(root), [])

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
