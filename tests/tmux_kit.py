"""What the tmux end-to-end tests share: the list of failed checks, shell quoting, files a
pane's shell writes whole, and a pane on a tmux server of its own.

    sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
    from tmux_kit import Pane, check, quote, read_when_there, summary
"""
import os
import subprocess
import time

failures = []


def check(cond, what):
    if not cond:
        failures.append(what)
        print("FAIL:", what)


def quote(s):
    return "'" + s.replace("'", "'\\''") + "'"


def written_whole(command, name):
    """Shell text that runs command into NAME by way of NAME.part, so that a reader never
    sees half of it."""
    return "%s >%s.part; mv %s.part %s" % (command, name, name, name)


def read_when_there(path, seconds=10):
    """The file's text once it is there; None when it never comes."""
    end = time.monotonic() + seconds
    while True:
        if os.path.exists(path):
            with open(path) as f:
                return f.read()
        if time.monotonic() >= end:
            return None
        time.sleep(0.05)


def summary():
    """Prints the outcome; the exit code for the test."""
    print("%d failure(s)" % len(failures) if failures else "all checks passed")
    return 1 if failures else 0


class Pane:
    """One pane running command in cwd, on a tmux server of its own: a new server on the
    socket of one just killed may fail to start, so none is reused."""

    started = 0

    def __init__(self, name, command, cwd, rows=25, cols=80):
        Pane.started += 1
        self.socket = "kit-%s-%d-%d" % (name, os.getpid(), Pane.started)
        self("new-session", "-d", "-s", "pane", "-x", str(cols), "-y", str(rows), "-c", cwd, command)

    def __call__(self, *args):
        return subprocess.run(["tmux", "-L", self.socket, "-f", "/dev/null", *args],
                              check=True, capture_output=True, text=True).stdout

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.kill()

    def text(self, history=0):
        """The pane, with up to history rows of its scrollback above."""
        return self("capture-pane", "-p", "-t", "pane", *(["-S", str(-history)] if history else []))

    def keys(self, *keys):
        self("send-keys", "-t", "pane", *keys)

    def wait_for(self, text, seconds=10, history=0):
        end = time.monotonic() + seconds
        screen = ""
        while time.monotonic() < end:
            screen = self.text(history)
            if text in screen:
                return screen
            time.sleep(0.05)
        raise AssertionError("never showed %r; the pane shows:\n%s" % (text, screen))

    def settle(self, step=0.5):
        """The pane once it has stopped changing."""
        last, end = None, time.monotonic() + 5
        while time.monotonic() < end:
            now = self.text()
            if now == last:
                return now
            last = now
            time.sleep(step)
        return last

    def kill(self):
        subprocess.run(["tmux", "-L", self.socket, "kill-server"], capture_output=True)
