#!/usr/bin/env python3
"""ansidoor's local screen in tmux on art as boards carry it today: nothing from the first
Ctrl-Z on is shown (a SAUCE trailer, a lone Ctrl-Z), art with Unix line ends shows as
lines, and art drawn with iCE colours shows bright backgrounds and nothing blinks.

    ansidoor_art_today_tmux_test.py ANSIDOOR
"""
import os
import shutil
import sys
import tempfile

sys.dont_write_bytecode = True
from tmux_kit import Pane, check, sauce_trailer, summary, xterm  # noqa: E402

ANSIDOOR = os.path.abspath(sys.argv[1])


def sauce(flags=0, comments=()):
    return sauce_trailer(b"TRAILER TITLE", b"Ann Artist", b"Veldra", flags, comments)


SCREENS = {
    # Shown in menu order: A, B, C, D.
    "A-SIGNED.ANS": b"\x1b[0;1;33msigned art\r\nlast line\r\n" + sauce(comments=[b"A COMMENT LINE"]),
    "B-LONEZ.ANS": b"before the end\r\n\x1aAFTER THE END\r\n",
    "C-UNIX.ANS": b"\x1b[0;32mfirst\nsecond\nthird\n" + sauce(),
    "D-ICE.ANS": b"\x1b[0;5;41;33mHOT\x1b[0;44mCOOL\r\n" + sauce(flags=1),
}


def show(t, letter, until):
    t.keys(letter)
    screen = t.wait_for(until)
    return screen, t.cells()


def main():
    if not shutil.which("tmux"):
        print("tmux is not installed; skipped")
        return 77
    work = tempfile.mkdtemp(prefix="ansidoor-today.")
    try:
        for name, data in SCREENS.items():
            with open(os.path.join(work, name), "wb") as f:
                f.write(data)
        with Pane("ansidoor-today", xterm("%s; sleep 60" % ANSIDOOR), work) as t:
            t.wait_for("Enter To Continue:")
            t.keys("Enter")
            t.wait_for("Choice:")

            screen, _ = show(t, "a", "last line")
            for trailer in ("SAUCE", "TRAILER TITLE", "COMNT", "A COMMENT LINE", "\u2192"):
                check(trailer not in screen, "a trailer shows nothing: %r found" % trailer)
            t.keys("Space")
            t.wait_for("Choice:")

            screen, _ = show(t, "b", "before the end")
            check("AFTER" not in screen and "\u2192" not in screen, "nothing from a lone Ctrl-Z on")
            t.keys("Space")
            t.wait_for("Choice:")

            screen, _ = show(t, "c", "third")
            lines = [l.rstrip() for l in screen.splitlines()]
            at = lines.index("first") if "first" in lines else -1
            check(at >= 0 and lines[at:at + 3] == ["first", "second", "third"],
                  "Unix line ends show as lines, not a staircase: %r" % lines[:6])
            t.keys("Space")
            t.wait_for("Choice:")

            _, cells = show(t, "d", "COOL")
            row = next(r for r in cells if "".join(c.char for c in r).startswith("HOT"))
            check(row[0].bg == 12 and not row[0].blink, "iCE art: HOT on light red, not blinking (%r)" % (row[0],))
            check(row[3].bg == 1, "iCE art: COOL on blue")
            check(not any(c.blink for r in cells for c in r), "iCE art: no cell blinks")
            t.keys("Space")
            t.wait_for("Choice:")
            t.keys("-")
    finally:
        shutil.rmtree(work, ignore_errors=True)
    return summary()


if __name__ == "__main__":
    sys.exit(main())
