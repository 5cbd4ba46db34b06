#!/usr/bin/env python3
"""packview as its users meet it, inside tmux: the demo pack's banner, its main screen, a
hot key and the way back, the harbour's "@" pause (other keys dropped, Enter goes on), the
exit key, exit code 0, and the terminal's modes as they were (stty -a before and after).
Run at 80x25 and 80x24.

    packview_tmux_test.py PACKVIEW DEMO_PACK
"""
import os
import shutil
import subprocess
import sys
import tempfile
import time

PACKVIEW = os.path.abspath(sys.argv[1])
PACK = os.path.abspath(sys.argv[2])
failures = []


def check(cond, what):
    if not cond:
        failures.append(what)
        print("FAIL:", what)


def quote(s):
    return "'" + s.replace("'", "'\\''") + "'"


class Tmux:
    """A tmux server of its own for each run."""

    def __init__(self, name):
        self.socket = "kit-packview-e2e-%d-%s" % (os.getpid(), name)

    def __call__(self, *args):
        return subprocess.run(["tmux", "-L", self.socket, "-f", "/dev/null", *args],
                              check=True, capture_output=True, text=True).stdout

    def text(self):
        return self("capture-pane", "-p", "-t", "view")

    def keys(self, *keys):
        self("send-keys", "-t", "view", *keys)

    def wait_for(self, text, seconds=10):
        end = time.monotonic() + seconds
        screen = ""
        while time.monotonic() < end:
            screen = self.text()
            if text in screen:
                return screen
            time.sleep(0.05)
        raise AssertionError("never showed %r; the pane shows:\n%s" % (text, screen))

    def kill(self):
        subprocess.run(["tmux", "-L", self.socket, "kill-server"], capture_output=True)


def read(path, seconds=10):
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        if os.path.exists(path):
            with open(path) as f:
                return f.read()
        time.sleep(0.05)
    return None


def settle(t, seconds=0.5):
    """The pane once it has stopped changing."""
    last, end = None, time.monotonic() + 5
    while time.monotonic() < end:
        now = t.text()
        if now == last:
            return now
        last = now
        time.sleep(seconds)
    return last


def run(rows):
    where = "80x%d: " % rows
    work = tempfile.mkdtemp(prefix="packview-e2e-")
    shutil.copy(PACK, os.path.join(work, "VELDRA.PAC"))
    t = Tmux(str(rows))
    try:
        # Modes saved into files that appear whole, so that a half-written one is never read.
        t("new-session", "-d", "-s", "view", "-x", "80", "-y", str(rows), "-c", work,
          "env -u COLORTERM TERM=xterm-256color sh -c %s" % quote(
              "stty -a >before; %s; echo $? >code.part; mv code.part code; "
              "stty -a >after.part; mv after.part after; sleep 60" % quote(PACKVIEW)))
        screen = t.wait_for("Push Enter to Continue:")
        check("Compiled Pack Viewer v1.00" in screen, where + "the banner")
        t.keys("Enter")

        screen = t.wait_for("Your choice:")
        check("The sixteen colours" in screen and "Night over the harbour" in screen and "Leave" in screen,
              where + "the main screen")

        # A hot key shows its screen; any key comes back.
        t.keys("1")
        t.wait_for("The sixteen colours of the text screen")
        screen = settle(t)
        check("Your choice:" not in screen, where + "the colours screen replaces the menu")
        t.keys("x")
        t.wait_for("Your choice:")

        # The harbour stops at its pause: other keys are dropped, Enter goes on.
        t.keys("2")
        t.wait_for("Press Enter to light the lighthouse.")
        t.keys("x", "1")
        screen = settle(t)
        check("safe" not in screen and "Your choice:" not in screen,
              where + "keys other than Enter stay at the pause:\n" + screen)
        t.keys("Enter")
        screen = t.wait_for("returns to the menu")
        check("safe" in screen, where + "the rest of the harbour after Enter")
        t.keys("q")
        t.wait_for("Your choice:")

        # A key that is no hot key is dropped; Esc, the main screen's own, leaves.
        t.keys("z")
        screen = settle(t)
        check("Your choice:" in screen and read(os.path.join(work, "code"), 0) is None,
              where + "a key that is no hot key changes nothing")
        t.keys("Escape")
        code = read(os.path.join(work, "code"))
        check(code is not None and code.strip() == "0", where + "exit code 0, got %r" % code)
        after = read(os.path.join(work, "after"))
        before = read(os.path.join(work, "before"))
        check(after is not None and after == before, where + "the terminal's modes as they were:\n%s\n%s"
              % (before, after))
        check(sorted(os.listdir(work)) == ["VELDRA.PAC", "after", "before", "code"],
              where + "nothing left beside the pack: %s" % sorted(os.listdir(work)))
    except AssertionError as e:
        check(False, where + str(e))
    finally:
        t.kill()
        shutil.rmtree(work, ignore_errors=True)


def main():
    if not shutil.which("tmux"):
        print("tmux is not installed; skipped")
        return 77
    for rows in (25, 24):
        run(rows)
    print("%d failure(s)" % len(failures) if failures else "all checks passed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
