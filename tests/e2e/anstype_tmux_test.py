#!/usr/bin/env python3
"""anstype in a real terminal (tmux): control codes show as their CP437 glyphs, nothing
after the first Ctrl-Z is shown, the art stays on the screen after the command ends, art
taller than the screen leaves every row in the scrollback, in order (piped, on a dumb
terminal and on a short one too), files with Unix line ends show as lines, art drawn with
iCE colours shows bright backgrounds where it has the blink bit and nothing blinks, and
--info prints a file's SAUCE record, also one with no Ctrl-Z before it, which is never shown."""
import os
import shutil
import subprocess
import sys
import tempfile

from tmux_kit import Pane, check, sauce_trailer as sauce, summary  # noqa: E402

ANSTYPE = os.path.abspath(sys.argv[1])


def run_in_pane(path, args="", term="xterm-256color", pipe="", rows=25):
    """Runs anstype on path in a fresh 80xrows pane; returns the pane with its history once done."""
    command = "env TERM=%s %s %s '%s' %s; echo DONE-$?; sleep 30" % (term, ANSTYPE, args, path, pipe)
    with Pane("anstype-e2e", command, os.getcwd(), rows) as t:
        return t.wait_for("DONE-", 15, history=1000)


SHARED_ART = os.path.join(os.environ.get("KIT_SHARED") or os.path.join(
    os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "shared"), "art")


def cells_of(path, args=""):
    """anstype's screen of path as rows of Cells, with colour as 16 SGR colours."""
    command = "env TERM=xterm-256color %s %s '%s'; echo DONE-$?; sleep 30" % (ANSTYPE, args, path)
    with Pane("anstype-e2e", command, os.getcwd()) as t:
        t.wait_for("DONE-", 15)
        return t.cells()


def blinking(rows):
    return sum(1 for row in rows for c in row if c.blink)


def check_ice(work):
    # Drawn with iCE colours: the blink bit is a bright background, and nothing blinks.
    art = b"\x1b[0;5;41;33mHOT\x1b[0;44mCOOL\r\n"
    ice = os.path.join(work, "ICE.ANS")
    with open(ice, "wb") as f:
        f.write(art + sauce(b"t", b"a", b"g", flags=1))
    plain = os.path.join(work, "BLINK.ANS")
    with open(plain, "wb") as f:
        f.write(art + sauce(b"t", b"a", b"g", flags=0))
    for path, args, bright in [(ice, "", True), (ice, "--no-ice", False), (plain, "", False),
                               (plain, "--ice", True)]:
        row = cells_of(path, args)[0]
        hot = row[0]
        check(hot.char == "H" and hot.bg == (12 if bright else 4) and hot.blink != bright,
              "%s %s: HOT on %s, blink %s" % (os.path.basename(path), args, hot.bg, hot.blink))
        check(row[3].bg == 1 and not row[3].blink, "%s %s: COOL as it is" % (os.path.basename(path), args))

    # Real art with the flag (it sets no blink bit, so this shows no harm done, not the rule).
    real = os.path.join(SHARED_ART, "bs-ansilove.ans")
    if os.path.exists(real):
        check(blinking(cells_of(real)) == 0, "real iCE art has no blinking cell")


def check_info(work):
    with_record = os.path.join(work, "SIGNED.ANS")
    with open(with_record, "wb") as f:
        f.write(b"art\r\n" + sauce(b"Harbour \x82t\x82", b"Ann Artist", b"Veldra", comments=[b"first", b"second"]))
    bare = os.path.join(work, "BARE.ANS")
    with open(bare, "wb") as f:
        f.write(b"art\r\n")
    got = subprocess.run([ANSTYPE, "--info", with_record, bare], capture_output=True, text=True)
    lines = got.stdout.splitlines()
    for want in ["title: Harbour \u00e9t\u00e9", "author: Ann Artist", "group: Veldra", "date: 2024-01-01",
                 "comment: first", "comment: second", "no SAUCE record"]:
        check(want in lines, "--info gives %r: %r" % (want, lines))
    check(got.returncode == 0, "--info exits 0 with and without a record")
    # A record with no Ctrl-Z before it, and one counting a comment block that is not there.
    menu = os.path.join(work, "MENU.ANS")
    with open(menu, "wb") as f:
        f.write(b"\x1b[1;36mMENU\r\n" + sauce(b"Board menu", b"Ann Artist", b"Veldra")[1:])
    uncounted = os.path.join(work, "UNCOUNTED.ANS")
    with open(uncounted, "wb") as f:
        record = bytearray(sauce(b"Counted", b"Ann Artist", b"Veldra")[1:])
        record[104] = 2
        f.write(b"art\r\n\x1a" + bytes(record))
    got = subprocess.run([ANSTYPE, "--info", menu, uncounted], capture_output=True, text=True)
    lines = got.stdout.splitlines()
    for want in ["title: Board menu", "title: Counted"]:
        check(want in lines, "--info reads a record with no Ctrl-Z or comments before it: %r" % lines)
    check(not any(l.startswith("comment:") for l in lines), "no comments where there is no block: %r" % lines)
    screen = run_in_pane(menu)
    check("MENU" in screen and "SAUCE" not in screen and "Board" not in screen,
          "a record with no Ctrl-Z before it is not shown: %r" % screen.splitlines()[:3])
    # Real art of that kind: its comment block and record follow the text directly.
    real = os.path.join(SHARED_ART, "alpha-king-moebius-masked.ans")
    if os.path.exists(real):
        screen = run_in_pane(real)
        check("COMNT" not in screen and "SAUCE00" not in screen and "DONE-0" in screen,
              "alpha-king-moebius-masked.ans shows no trailer: %r" % screen.splitlines()[-4:])
        got = subprocess.run([ANSTYPE, "--info", real], capture_output=True, text=True)
        check("author: alpha king" in got.stdout.splitlines(), "--info reads its record: %r" % got.stdout)
    missing = subprocess.run([ANSTYPE, "--info", os.path.join(work, "NONE.ANS")], capture_output=True, text=True)
    check(missing.returncode == 1 and "NONE.ANS" in missing.stderr, "--info on a missing file: %r" % missing.stderr)


def main():
    if not shutil.which("tmux"):
        print("tmux missing: skipped")
        return 77
    work = tempfile.mkdtemp(prefix="anstype-e2e.")
    try:
        controls = bytes([1, 2, 3, 4, 5, 6, 11, 12, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24,
                          25, 28, 29, 30, 31, 127])
        glyphs = "☺☻♥♦♣♠♂♀♫☼►◄↕‼¶§▬↨↑↓∟↔▲▼⌂"
        art = os.path.join(work, "CTRL.ANS")
        with open(art, "wb") as f:
            f.write(b"\x1b[1;33m" + controls + b"\r\nvisible\x1aAFTER THE END\r\nSAUCE00")
        screen = run_in_pane(art)
        check(glyphs in screen, "control glyphs shown: %r" % screen.splitlines()[:3])
        check("visible" in screen, "text before Ctrl-Z shown")
        check("AFTER" not in screen and "SAUCE" not in screen, "nothing after Ctrl-Z shown")
        check("DONE-0" in screen, "exit status 0")

        tall = os.path.join(work, "TALL.ANS")
        with open(tall, "wb") as f:
            f.write(b"".join(b"row %03d\r\n" % i for i in range(1, 81)))
        lines = [l for l in run_in_pane(tall).splitlines() if l.startswith("row ")]
        check(lines == ["row %03d" % i for i in range(1, 81)],
              "every row of tall art once, in order: %r ... %r" % (lines[:3], lines[-3:]))

        # 60 rows through a pipe, on a dumb terminal and on a short one: each row once, in order.
        sixty = os.path.join(work, "SIXTY.ANS")
        with open(sixty, "wb") as f:
            f.write(b"\x1b[0;3%dm" % 2 + b"".join(b"line %02d\r\n" % i for i in range(1, 61)))
        for how in [dict(pipe="| cat"), dict(term="dumb"), dict(rows=24)]:
            lines = [l for l in run_in_pane(sixty, **how).splitlines() if l.startswith("line ")]
            check(lines == ["line %02d" % i for i in range(1, 61)],
                  "60 rows once and in order with %r: %r ... %r" % (how, lines[:3], lines[-3:]))

        # Line ends: a file without any CR has Unix line ends; one CR keeps the DOS rule,
        # where a bare LF only moves down.
        unix = os.path.join(work, "UNIX.ANS")
        with open(unix, "wb") as f:
            f.write(b"one\ntwo\nthree\n\x1aSAUCE\r\n")
        mixed = os.path.join(work, "MIXED.ANS")
        with open(mixed, "wb") as f:
            f.write(b"a\r\nb\nc\n")
        cases = [(unix, "", ["one", "two", "three"]),
                 (unix, "--dos", ["one", "   two", "      three"]),
                 (mixed, "", ["a", "b", " c"]),
                 (mixed, "--unix", ["a", "b", "c"])]
        for path, args, want in cases:
            got = [l.rstrip() for l in run_in_pane(path, args).splitlines()]
            got = [l for l in got if l.strip()][:len(want)]
            check(got == want, "line ends of %s %s: %r" % (os.path.basename(path), args, got))

        check_ice(work)
        check_info(work)

        screen = run_in_pane(os.path.join(work, "MISSING.ANS"))
        flat = screen.replace("\n", "")
        check("MISSING.ANS: No such file or directory" in flat and "DONE-1" in screen, "a missing file is named")
    finally:
        shutil.rmtree(work, ignore_errors=True)
    return summary()


if __name__ == "__main__":
    sys.exit(main())
