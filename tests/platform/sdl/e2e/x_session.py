"""A private X server (Xvfb) and the tools that act on it: xdotool for input, xwd for pictures;
and the command line of the test scripts that use them."""

import os
import select
import subprocess
import sys
import tempfile
import time


class TestFailure(Exception):
    """A check of the program failed; the message says which and why."""


def run_check(usage, check, count, arguments):
    """A test script's main: check(*arguments), where there are `count` arguments. Returns the
    exit status: 0 when the check passes, 1 with a FAIL line on standard error when it fails, 2
    with the usage where the arguments are not the check's."""
    if len(arguments) != count:
        print(usage, file=sys.stderr)
        return 2
    try:
        check(*arguments)
    except TestFailure as failure:
        sys.stdout.flush()  # what the check printed before it failed, first
        print(f"FAIL: {failure}", file=sys.stderr)
        return 1
    return 0


def run_modes(usage, modes, arguments):
    """run_check for a script of several checks: the first argument names one of `modes`, each
    a (check, argument count)."""
    if not arguments or arguments[0] not in modes:
        print(usage, file=sys.stderr)
        return 2
    check, count = modes[arguments[0]]
    return run_check(usage, check, count, arguments[1:])


class XSession:
    """Xvfb on a display number that the server picks itself, so it never meets another server.

    -noreset keeps the server (and its pointer position) as it is when its last client leaves.
    """

    def __init__(self, screen="1280x1024x24"):
        self.screen = screen
        self.server = None
        self.display = None
        self.log = tempfile.TemporaryFile()

    def __enter__(self):
        read_end, write_end = os.pipe()
        self.server = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", self.screen,
             "-nolisten", "tcp", "-noreset"],
            pass_fds=(write_end,), stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
            stderr=self.log)
        os.close(write_end)
        # The server writes the number and the newline separately and dies if the pipe has
        # closed in between: read up to the newline.
        text = b""
        try:
            deadline = time.monotonic() + 15
            while not text.endswith(b"\n") and time.monotonic() < deadline:
                ready, _, _ = select.select([read_end], [], [], 1)
                if ready:
                    chunk = os.read(read_end, 64)
                    if not chunk:
                        break
                    text += chunk
        finally:
            os.close(read_end)
        number = text.decode().strip()
        if number.isdigit():
            self.display = ":" + number
            if self.run("xdotool", "getdisplaygeometry", check=False):
                return self
        self.__exit__(None, None, None)
        self.log.seek(0)
        lines = self.log.read().decode(errors="replace").strip().splitlines()
        raise TestFailure(f"Xvfb did not start: {' / '.join(lines[-3:])}")

    def __exit__(self, *exc):
        if self.server is not None:
            self.server.terminate()
            try:
                self.server.wait(timeout=5)
            except subprocess.TimeoutExpired:
                self.server.kill()
                self.server.wait()
        return False

    def environment(self):
        """The environment of a desktop session on this server, with SDL left at its defaults."""
        env = {name: value for name, value in os.environ.items()
               if name not in ("WAYLAND_DISPLAY", "WAYLAND_SOCKET") and not name.startswith("SDL_")}
        env["DISPLAY"] = self.display
        return env

    def run(self, *command, check=True):
        result = subprocess.run(command, env=self.environment(), stdin=subprocess.DEVNULL,
                                capture_output=True, timeout=20)
        if check and result.returncode != 0:
            raise TestFailure(f"{' '.join(command)} failed ({result.returncode}): "
                              f"{result.stderr.decode(errors='replace').strip()}")
        return result.stdout

    def xdotool(self, *arguments):
        self.run("xdotool", *arguments)

    def window_of(self, pid, timeout=15.0):
        """The window of a process (SDL sets _NET_WM_PID), once it exists."""
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            found = self.run("xdotool", "search", "--onlyvisible", "--pid", str(pid),
                             check=False).split()
            if found:
                return found[0].decode()
            time.sleep(0.02)
        hidden = self.run("xdotool", "search", "--pid", str(pid), check=False).split()
        raise TestFailure(f"no window of process {pid} appeared within {timeout} s "
                          f"(windows not viewable: {[w.decode() for w in hidden]})")

    def window_image(self, window):
        """The window's pixels as xwd gets them (bytes of an XWD file)."""
        return self.run("xwd", "-silent", "-id", window)
