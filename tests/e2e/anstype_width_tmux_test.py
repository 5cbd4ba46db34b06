#!/usr/bin/env python3
"""anstype's screen width in a real terminal (tmux): art drawn 80, 132 or 160 columns wide
shows whole in a pane of its width, whether the width comes from the SAUCE record or from
--columns (which wins over the record); in an 80-column pane it is clipped at the right edge
with nothing wrapped and one line on stderr saying so; a pipe gets whole rows."""
import os
import shutil
import subprocess
import sys
import tempfile

from tmux_kit import Pane, check, sauce_trailer, summary  # noqa: E402

ANSTYPE = os.path.abspath(sys.argv[1])
NOTE = "columns wide: --png or a wider terminal shows all of it"


def art_rows(width):
    """Three rows drawn to the last column, with no line end: each one's start and end
    show where the screen wraps."""
    return ["%d" % i + "-" * (width - 2) + "R" for i in range(1, 4)]


def art_file(work, width, record):
    """Art drawn width columns wide; record is the width its SAUCE record gives, or None."""
    path = os.path.join(work, "W%d-%s.ANS" % (width, record))
    body = b"".join(b"\x1b[1;3%dm" % (i + 1) + row.encode() for i, row in enumerate(art_rows(width)))
    with open(path, "wb") as f:
        f.write(body + b"\x1b[0m\r\n" + (sauce_trailer(width=record) if record else b""))
    return path


def shown(path, args, cols):
    """The pane's first rows once anstype on path is done, in a pane cols wide."""
    command = "env TERM=xterm-256color %s %s '%s'; echo DONE-$?; sleep 30" % (ANSTYPE, args, path)
    with Pane("anstype-width", command, os.getcwd(), cols=cols) as t:
        return t.wait_for("DONE-", 15).split("\n")


def main():
    if not shutil.which("tmux"):
        print("tmux missing: skipped")
        return 77
    work = tempfile.mkdtemp(prefix="anstype-width.")
    try:
        # (drawn width, width in the record, arguments, pane width)
        whole = [(80, 80, "", 80), (132, 132, "", 132), (160, 160, "", 160),
                 (132, None, "--columns 132", 132), (160, None, "--columns=160", 160),
                 (160, 80, "--columns 160", 160)]
        for drawn, record, args, cols in whole:
            what = "%d-column art, record %s, %r, in a %d-column pane" % (drawn, record, args, cols)
            rows = shown(art_file(work, drawn, record), args, cols)
            check(rows[:4] == art_rows(drawn) + [""], "%s: whole rows: %r" % (what, [r[-4:] for r in rows[:4]]))
            check(not any(NOTE in r for r in rows), "%s: no note" % what)
            check("DONE-0" in rows, "%s: exit status 0" % what)

        # Narrower than the art: each row cut at the pane's edge, none wrapped onto the next.
        rows = shown(art_file(work, 160, 160), "", 80)
        check(rows[:3] == [r[:80] for r in art_rows(160)], "160 columns in 80: clipped: %r" % rows[:4])
        check(rows[3] == "", "160 columns in 80: nothing wrapped below: %r" % rows[3])
        notes = [r for r in rows if NOTE in r]
        check(len(notes) == 1 and "160" in notes[0], "160 columns in 80: one note: %r" % rows)

        # --columns wins over the record: 160-column art on an 80-column screen wraps.
        rows = shown(art_file(work, 160, 160), "--columns 80", 160)
        check(rows[:2] == [art_rows(160)[0][:80], art_rows(160)[0][80:]], "--columns 80 wraps at 80: %r" % rows[:2])

        # Piped: whole rows, whatever the terminal.
        got = subprocess.run([ANSTYPE, art_file(work, 160, 160)], capture_output=True, text=True)
        check(got.stdout.splitlines() == art_rows(160), "piped: whole rows: %r" % got.stdout[:200])
        check(got.stderr == "", "piped: no note: %r" % got.stderr)

        for bad in ["39", "256", "wide", ""]:
            got = subprocess.run([ANSTYPE, "--columns", bad, art_file(work, 80, 80)], capture_output=True, text=True)
            check(got.returncode == 2 and "--columns" in got.stderr and got.stdout == "",
                  "--columns %r refused: %d %r" % (bad, got.returncode, got.stderr))
    finally:
        shutil.rmtree(work, ignore_errors=True)
    return summary()


if __name__ == "__main__":
    sys.exit(main())
