#!/usr/bin/env python3
"""Rows that scroll out of a text window above a status line reach the terminal's
scrollback in tmux, once and in order: the example door, 60 lines typed, in 80x25 (while
it runs, the status line still on the last row) and in 80x24 (once it has ended)."""
import os
import shutil
import sys

sys.dont_write_bytecode = True
from tmux_kit import Pane, check, quote, summary, xterm  # noqa: E402

DOOR = os.path.abspath(sys.argv[1])
LINES = ["line%02d" % i for i in range(60)]


def typed_lines(rows):
    """The pane's lines that hold typed text, scrollback first."""
    return [r.strip() for r in rows if r.strip().startswith("line")]


def main():
    if shutil.which("tmux") is None:
        print("tmux is not installed")
        return 77
    for rows in (25, 24):
        command = xterm("%s 0 0 Guest; echo DONE; sleep 30" % quote(DOOR))
        with Pane("scroll-window", command, os.getcwd(), rows=rows) as p:
            p.wait_for("Type anything")
            for line in LINES:
                p.type(line)
                p.keys("Enter")
            p.wait_for(LINES[-1])
            if rows == 25:
                shown = p.rows(history=200)
                check(typed_lines(shown) == LINES, "80x25 while running: %r" % typed_lines(shown))
                screen = p.rows()
                check("Guest" in screen[24] and "TL:" in screen[24], "status line on row 25: %r" % screen[24])
            p.keys("Escape")
            p.wait_for("DONE")
            got = typed_lines(p.rows(history=200))
            check(got == LINES, "80x%d at the end: %r" % (rows, got))
    return summary()


if __name__ == "__main__":
    sys.exit(main())
