#!/usr/bin/env python3
"""The pace of --baud as a terminal on a pty receives it: the moment each glyph arrives is
recorded, the mean rate is held against the nominal one (ten bits a byte) and the largest
gap against its bound; a key shows the rest at once, whole and in order, and Ctrl+C ends
the program with the terminal restored. A busy machine may hold a run back: each timed
check has three tries, and one within the bounds is enough.
  pace_pty_test.py ANSTYPE"""
import os
import re
import shutil
import sys
import tempfile
import termios
import time

from pty_kit import record, spawn  # noqa: E402

ANSTYPE = os.path.abspath(sys.argv[1])
failures = []


def check(cond, what):
    if not cond:
        failures.append(what)
        print("FAIL:", what)


def art(rows, width=60):
    """Rows of letters without a blank, so that every byte of a row is a glyph the terminal
    is sent as it is; CR LF ends each row."""
    text = b""
    for r in range(rows):
        row = ("R%02d:" % (r + 1)).encode()
        while len(row) < width:
            row += bytes([65 + (r + len(row)) % 26])
        text += row + b"\r\n"
    return text


SEQUENCE = re.compile(rb"\x1b(\[[0-?]*[ -/]*[@-~]|[78()][0-9A-Za-z]?)")


def glyphs(got):
    """The printable ASCII the terminal was sent outside escape sequences, with moments."""
    data = bytes(b for _, b in got)
    out, i = [], 0
    while i < len(data):
        m = SEQUENCE.match(data, i)
        if m:
            i = m.end()
            continue
        if 0x21 <= data[i] <= 0x7e:
            out.append((got[i][0], chr(data[i])))
        i += 1
    return out


def pace_of(moments, offsets):
    """Bytes a second from the first glyph to the last, and the largest gap in ms. offsets:
    each glyph's place in the file, so that row ends count as the bytes they are."""
    span = moments[-1] - moments[0]
    rate = (offsets[-1] - offsets[0]) / span if span > 0 else float("inf")
    gap = max(b - a for a, b in zip(moments, moments[1:])) * 1000
    return rate, gap


def printable_offsets(text):
    return [i for i, c in enumerate(text) if 0x21 <= c <= 0x7e]


def timed(name, attempts, run):
    """run() -> list of (ok, what); passes when one attempt has every ok."""
    for attempt in range(attempts):
        results = run()
        bad = [what for ok, what in results if not ok]
        for _, what in results:
            print("%s, try %d: %s" % (name, attempt + 1, what))
        if not bad:
            return
    for what in bad:
        check(False, "%s: %s" % (name, what))


def anstype_rate(work, rate, rows, gap_bound):
    text = art(rows)
    with open(os.path.join(work, "PACE.ANS"), "wb") as f:
        f.write(text)

    def run():
        pid, fd = spawn([ANSTYPE, "--baud", str(rate), "PACE.ANS"], work)
        got, code = record(fd, pid)
        os.close(fd)
        seen = glyphs(got)
        chars = "".join(c for _, c in seen)
        want = "".join(chr(c) for c in text if 0x21 <= c <= 0x7e)
        if chars != want:
            return [(False, "the art arrived whole and in order (%d of %d glyphs)" % (len(chars), len(want)))]
        got_rate, gap = pace_of([t for t, _ in seen], printable_offsets(text))
        nominal = rate / 10
        return [(code == 0, "exit status %d" % code),
                (abs(got_rate - nominal) <= nominal * 0.02, "mean rate %.1f B/s against %.0f" % (got_rate, nominal)),
                (gap <= gap_bound, "largest gap %.1f ms, bound %d ms" % (gap, gap_bound))]

    timed("anstype --baud %d" % rate, 3, run)


def anstype_key_ends_pace(work):
    """A key a second in: the rest of a 12-second screen arrives at once, whole and in order,
    and the key does not reach the shell."""
    text = art(48)
    with open(os.path.join(work, "LONG.ANS"), "wb") as f:
        f.write(text)
    pid, fd = spawn([ANSTYPE, "--baud", "2400", "LONG.ANS"], work)
    start = time.monotonic()
    got, code = record(fd, pid, keys=[(1.0, b"x")])
    os.close(fd)
    took = time.monotonic() - start
    chars = "".join(c for _, c in glyphs(got))
    # Rows that scroll off reach the terminal in order; the last screen holds the rest.
    want = "".join(chr(c) for c in text if 0x21 <= c <= 0x7e)
    check(chars == want, "key: the rest arrived whole and in order (%d of %d glyphs)" % (len(chars), len(want)))
    check(code == 0, "key: exit status %d" % code)
    check(took < 4, "key: the run ended %.1f s after its start, not at the pace's end" % took)
    check(b"x" not in bytes(b for _, b in got), "key: the key is not echoed")


def anstype_break(work):
    """Ctrl+C ends the run at once with status 130, the terminal's modes as they were."""
    with open(os.path.join(work, "SLOW.ANS"), "wb") as f:
        f.write(art(20))
    pid, fd = spawn([ANSTYPE, "--baud", "300", "SLOW.ANS"], work)
    before = termios.tcgetattr(fd)
    start = time.monotonic()
    got, code = record(fd, pid, keys=[(0.5, b"\x03")])
    took = time.monotonic() - start
    after = termios.tcgetattr(fd)
    os.close(fd)
    check(code == 130, "Ctrl+C: exit status %d" % code)
    check(took < 3, "Ctrl+C: ended after %.1f s" % took)
    check(after[3] & (termios.ICANON | termios.ECHO) == before[3] & (termios.ICANON | termios.ECHO),
          "Ctrl+C: the terminal's line editing and echo are back")
    check(b"\x1b[?25h" in bytes(b for _, b in got), "Ctrl+C: the cursor shown again")


def main():
    work = tempfile.mkdtemp(prefix="pace-")
    try:
        anstype_rate(work, 2400, 20, 20)
        anstype_rate(work, 38400, 200, 20)
        anstype_key_ends_pace(work)
        anstype_break(work)
    finally:
        shutil.rmtree(work)
    print("%d failure(s)" % len(failures) if failures else "all checks passed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
