#!/usr/bin/env python3
"""Colours as the terminal says it takes them, read back from a tmux pane: brown (VGA
AA5500) under xterm-256color without COLORTERM is the 256-colour set's nearest (130,
AF5F00); under a terminfo entry with RGB it is 24-bit AA5500; --palette forces a choice;
NO_COLOR gives none; the door's local screen takes the same choice.
  palette_tmux_test.py ANSTYPE ANSIDOOR SCREENS_DIR"""
import os
import shutil
import subprocess
import sys
import tempfile

from tmux_kit import Pane, check, fg_codes, quote, summary  # noqa: E402

ANSTYPE, ANSIDOOR, SCREENS = (os.path.abspath(a) for a in sys.argv[1:4])

# Entries of our own, found through TERMINFO: one that says RGB, one with 256 colours.
ENTRIES = """kit-rgb|24-bit colour by RGB,
\tam, colors#256, pairs#65536, RGB, cols#80, lines#24,
\tclear=\\E[H\\E[2J, cup=\\E[%i%p1%d;%p2%dH, setaf=\\E[38;5;%p1%dm,
kit-256|256 colours,
\tam, colors#256, pairs#65536, cols#80, lines#24,
\tclear=\\E[H\\E[2J, cup=\\E[%i%p1%d;%p2%dH, setaf=\\E[38;5;%p1%dm,
"""


def pane_cells(command, cwd, wait_for):
    with Pane("palette", command + "; echo DONE-$?; sleep 30", cwd) as t:
        t.wait_for(wait_for, 15)
        return t.cells()


def main():
    if not shutil.which("tmux") or not shutil.which("tic"):
        print("SKIP: tmux or tic missing")
        return 77
    work = tempfile.mkdtemp(prefix="palette-e2e-")
    try:
        terminfo = os.path.join(work, "terminfo")
        with open(os.path.join(work, "kit.src"), "w") as f:
            f.write(ENTRIES)
        subprocess.run(["tic", "-x", "-o", terminfo, os.path.join(work, "kit.src")], check=True)
        with open(os.path.join(work, "BROWN.ANS"), "wb") as f:
            f.write(b"\x1b[0;33mBROWN\x1b[0m\r\n")

        # (what, environment, options, the foreground BROWN was sent in)
        cases = [
            ("xterm-256color, no COLORTERM", "TERM=xterm-256color", "", "38;5;130"),
            ("an entry with RGB", "TERMINFO=%s TERM=kit-rgb" % terminfo, "", "38;2;170;85;0"),
            ("an entry with 256 colours", "TERMINFO=%s TERM=kit-256" % terminfo, "", "38;5;130"),
            ("COLORTERM says truecolor", "TERM=xterm-256color COLORTERM=truecolor", "", "38;2;170;85;0"),
            ("an unknown entry", "TERMINFO=%s TERM=kit-none" % terminfo, "", "33"),
            ("--palette 16", "TERMINFO=%s TERM=kit-rgb" % terminfo, "--palette 16", "33"),
            ("--palette 256", "TERM=xterm-256color COLORTERM=truecolor", "--palette 256", "38;5;130"),
            ("--palette vga", "TERM=xterm-256color", "--palette=vga", "38;2;170;85;0"),
            ("NO_COLOR", "TERMINFO=%s TERM=kit-rgb NO_COLOR=1" % terminfo, "", None),
        ]
        for what, env, options, code in cases:
            command = "env -u COLORTERM -u NO_COLOR %s %s %s BROWN.ANS" % (env, ANSTYPE, options)
            got = fg_codes(pane_cells(command, work, "DONE-0"), "BROWN")
            check(got == {code}, "%s: BROWN sent as %s, not %s" % (what, got, code))

        # The door's local screen: every colour of the welcome and the menu in the palette the
        # terminal takes.
        for what, env, prefix in [("xterm-256color", "TERM=xterm-256color", "38;5;"),
                                  ("an entry with RGB", "TERMINFO=%s TERM=kit-rgb" % terminfo, "38;2;")]:
            command = "env -u COLORTERM -u NO_COLOR %s %s" % (env, quote(ANSIDOOR))
            with Pane("palette", command + "; sleep 30", SCREENS) as t:
                t.wait_for("Enter To Continue", 15)
                codes = {c.fg_code for row in t.cells() for c in row if c.char != " "}
                t.keys("Enter")
                t.wait_for("COLOURS", 15)
                codes |= {c.fg_code for row in t.cells() for c in row if c.char != " "}
                codes -= {None}
                t.keys("-")
            check(codes and all(c.startswith(prefix) for c in codes),
                  "ansidoor under %s: foregrounds %s, not all %s" % (what, sorted(codes), prefix))
    finally:
        shutil.rmtree(work, ignore_errors=True)
    return summary()


if __name__ == "__main__":
    sys.exit(main())
