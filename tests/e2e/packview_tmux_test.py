#!/usr/bin/env python3
"""packview as its users meet it, inside tmux: the demo pack's banner, its main screen, a
hot key and the way back, the harbour's "@" pause (other keys dropped, Enter goes on), the
exit key, exit code 0, and the terminal's modes as they were (stty -a before and after).
Run at 80x25 and 80x24.

    packview_tmux_test.py PACKVIEW DEMO_PACK
"""
import os
import shutil
import sys
import tempfile

from tmux_kit import Pane, check, quote, read_when_there, summary, written_whole  # noqa: E402

PACKVIEW = os.path.abspath(sys.argv[1])
PACK = os.path.abspath(sys.argv[2])


def run(rows):
    where = "80x%d: " % rows
    work = tempfile.mkdtemp(prefix="packview-e2e-")
    shutil.copy(PACK, os.path.join(work, "VELDRA.PAC"))
    script = "stty -a >before; %s; %s; %s; sleep 60" % (
        quote(PACKVIEW), written_whole("echo $?", "code"), written_whole("stty -a", "after"))
    try:
        with Pane("packview-e2e", "env -u COLORTERM TERM=xterm-256color sh -c %s" % quote(script),
                  work, rows) as t:
            screen = t.wait_for("Push Enter to Continue:")
            check("Compiled Pack Viewer v1.00" in screen, where + "the banner")
            t.keys("Enter")

            screen = t.wait_for("Your choice:")
            check("The sixteen colours" in screen and "Night over the harbour" in screen and "Leave" in screen,
                  where + "the main screen")

            # A hot key shows its screen; any key comes back.
            t.keys("1")
            t.wait_for("The sixteen colours of the text screen")
            screen = t.settle()
            check("Your choice:" not in screen, where + "the colours screen replaces the menu")
            t.keys("x")
            t.wait_for("Your choice:")

            # The harbour stops at its pause: other keys are dropped, Enter goes on.
            t.keys("2")
            t.wait_for("Press Enter to light the lighthouse.")
            t.keys("x", "1")
            screen = t.settle()
            check("safe" not in screen and "Your choice:" not in screen,
                  where + "keys other than Enter stay at the pause:\n" + screen)
            t.keys("Enter")
            screen = t.wait_for("returns to the menu")
            check("safe" in screen, where + "the rest of the harbour after Enter")
            t.keys("q")
            t.wait_for("Your choice:")

            # A key that is no hot key is dropped; Esc, the main screen's own, leaves.
            t.keys("z")
            screen = t.settle()
            check("Your choice:" in screen and read_when_there(os.path.join(work, "code"), 0) is None,
                  where + "a key that is no hot key changes nothing")
            t.keys("Escape")
            code = read_when_there(os.path.join(work, "code"))
            check(code is not None and code.strip() == "0", where + "exit code 0, got %r" % code)
            after = read_when_there(os.path.join(work, "after"))
            before = read_when_there(os.path.join(work, "before"))
            check(after is not None and after == before,
                  where + "the terminal's modes as they were:\n%s\n%s" % (before, after))
            check(sorted(os.listdir(work)) == ["VELDRA.PAC", "after", "before", "code"],
                  where + "nothing left beside the pack: %s" % sorted(os.listdir(work)))
    except AssertionError as e:
        check(False, where + str(e))
    finally:
        shutil.rmtree(work, ignore_errors=True)


def main():
    if not shutil.which("tmux"):
        print("tmux is not installed; skipped")
        return 77
    for rows in (25, 24):
        run(rows)
    return summary()


if __name__ == "__main__":
    sys.exit(main())
