#!/usr/bin/env python3
"""packview as its users meet it, inside tmux: the demo pack's banner, its main screen, a
hot key and the way back, the harbour's "@" pause (other keys dropped, Enter goes on), the
exit key, exit code 0, and the terminal's modes as they were (stty -a before and after).
Run at 80x25 and 80x24. Beside it, a pack that packmake makes of art as boards carry it
today (Unix line ends, a SAUCE trailer with "@" in it): its screen shows as anstype shows
the file, with no pause, and decompiles byte for byte.

    packview_tmux_test.py PACKVIEW DEMO_PACK PACKMAKE ANSTYPE
"""
import os
import shutil
import subprocess
import sys
import tempfile

from tmux_kit import Pane, check, quote, read_when_there, sauce_trailer, summary, written_whole  # noqa: E402

PACKVIEW = os.path.abspath(sys.argv[1])
PACK = os.path.abspath(sys.argv[2])
PACKMAKE = os.path.abspath(sys.argv[3])
ANSTYPE = os.path.abspath(sys.argv[4])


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


TODAYS_ART = (b"\x1b[0;1;33mTOP LINE\n\x1b[44m  blue row  \x1b[0m\n\nafter an empty line\n"
              b"\x1b[31mred, last\n" + sauce_trailer(title=b"mail me@board", author=b"@"))


def todays_art():
    work = tempfile.mkdtemp(prefix="packview-today-")
    try:
        with open(os.path.join(work, "MAIN.ANS"), "wb") as f:
            f.write(b"\x1b[0m\x1b[2J")
        with open(os.path.join(work, "TODAY.ANS"), "wb") as f:
            f.write(TODAYS_ART)
        made = subprocess.run([PACKMAKE, "#27:MAIN.ANS", "1:TODAY.ANS"], cwd=work, capture_output=True)
        check(made.returncode == 0, "packmake makes the pack: %r" % made.stderr)
        script = "%s; %s; sleep 60" % (quote(PACKVIEW), written_whole("echo $?", "code"))
        with Pane("packview-today", "env -u COLORTERM TERM=xterm-256color sh -c %s" % quote(script), work) as t:
            t.wait_for("Push Enter to Continue:")
            t.keys("Enter")
            t.keys("1")
            t.wait_for("red, last")
            shown = t.settle()
            viewer = t.cells()
            t.keys("x")
            t.keys("Escape")
            code = read_when_there(os.path.join(work, "code"))
            check(code is not None and code.strip() == "0", "the viewer ends with 0, no pause in its way: %r" % code)
        check("SAUCE" not in shown and "mail me" not in shown, "no SAUCE record on the screen:\n" + shown)
        script = "clear; %s TODAY.ANS; sleep 60" % quote(ANSTYPE)
        with Pane("anstype-today", "env -u COLORTERM TERM=xterm-256color sh -c %s" % quote(script), work) as t:
            t.wait_for("red, last")
            t.settle()
            typed = t.cells()
        check(viewer[:6] == typed[:6], "the screen as anstype shows the file:\n%r\n%r" % (viewer[:6], typed[:6]))
        os.remove(os.path.join(work, "TODAY.ANS"))
        os.remove(os.path.join(work, "MAIN.ANS"))
        decompiled = subprocess.run([PACKVIEW, "/decompile"], cwd=work, input=b"GlyPhs\r", capture_output=True)
        check(decompiled.returncode == 0, "decompiled")
        with open(os.path.join(work, "TODAY.ANS"), "rb") as f:
            check(f.read() == TODAYS_ART, "TODAY.ANS decompiles byte for byte")
    except AssertionError as e:
        check(False, "today's art: " + str(e))
    finally:
        shutil.rmtree(work, ignore_errors=True)


def main():
    if not shutil.which("tmux"):
        print("tmux is not installed; skipped")
        return 77
    for rows in (25, 24):
        run(rows)
    todays_art()
    return summary()


if __name__ == "__main__":
    sys.exit(main())
