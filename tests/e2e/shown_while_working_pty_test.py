#!/usr/bin/env python3
"""What a program writes before long file work is on the terminal while that work goes on:
packview's "Writting NAME ... " before NAME.ANS is whole, zaptail's "Editing ANSi" before
its copies. The program is stopped (SIGSTOP) the moment its file appears, and the pty is
read then: only what was painted before the file work can be there.
  shown_while_working_pty_test.py PACKVIEW ZAPTAIL"""
import os
import signal
import sys
import time

from pty_kit import read_ready, spawn  # noqa: E402
from tmux_kit import check, each_in_a_folder, plain_pack  # noqa: E402

PACKVIEW, ZAPTAIL = (os.path.abspath(p) for p in sys.argv[1:3])
def stopped_at(pid, fd, work, appeared, seconds=30):
    """Reads the pty until appeared(names of work) holds, then stops the program there;
    what the pty had been sent by then."""
    seen, end = b"", time.monotonic() + seconds
    while time.monotonic() < end:
        if appeared(os.listdir(work)):
            os.kill(pid, signal.SIGSTOP)
            break
        seen += read_ready(fd, 0.0005)
    else:
        return None
    # Whatever was painted before the stop is in the pty by now.
    while True:
        data = read_ready(fd, 0.2)
        if not data:
            return seen
        seen += data


def finish(pid, fd):
    os.kill(pid, signal.SIGCONT)
    end = time.monotonic() + 60
    while time.monotonic() < end:
        read_ready(fd, 0.05)
        done, status = os.waitpid(pid, os.WNOHANG)
        if done:
            os.close(fd)
            return os.waitstatus_to_exitcode(status)
    os.kill(pid, signal.SIGKILL)
    os.waitpid(pid, 0)
    os.close(fd)
    return None


def packview_decompile(work):
    big = bytes((i * 7) % 251 for i in range(64 << 20))
    with open(os.path.join(work, "VELDRA.PAC"), "wb") as f:
        f.write(plain_pack([("SMALL", b"fits"), ("BIG", big)]))
    pid, fd = spawn([PACKVIEW, "/decompile"], work, {"PACKVIEW_PASSWORD": "Pw"})
    seen = b""
    while b"Push Enter" not in seen:
        seen += read_ready(fd, 5)
    os.write(fd, b"Pw\r")
    # The temporary file BIG.ANS is written under, beside it.
    at_work = stopped_at(pid, fd, work, lambda names: any(n.startswith(".BIG.ANS.") for n in names))
    check(at_work is not None, "packview: BIG.ANS is begun")
    if at_work is not None:
        names = os.listdir(work)
        check("BIG.ANS" not in names, "packview: stopped before BIG.ANS is whole (%s)" % names)
        check(b"BIG ..." in at_work, "packview: \"Writting BIG ... \" is shown while BIG.ANS is written: %r"
              % at_work[-200:])
    code = finish(pid, fd)
    check(code == 0, "packview: exit code %r" % code)
    with open(os.path.join(work, "BIG.ANS"), "rb") as f:
        check(f.read() == big, "packview: BIG.ANS whole in the end")


def zaptail_editing(work):
    # Long to count and copy, quick to show: colour codes that draw nothing, then rows that
    # scroll to the end of the display, so that its last frame is just before the line.
    with open(os.path.join(work, "LONG.ANS"), "wb") as f:
        f.write(b"\x1b[1m" * (8 << 20) + b"".join(b"row %d\r\n" % n for n in range(3000)))
    pid, fd = spawn([ZAPTAIL, "LONG.ANS"], work)
    at_work = stopped_at(pid, fd, work, lambda names: "TEMPFILE.DAT" in names)
    check(at_work is not None, "zaptail: TEMPFILE.DAT is begun")
    if at_work is not None:
        check(b"Editing ANSi" in at_work, "zaptail: \"Editing ANSi\" is shown while it counts and copies: %r"
              % at_work[-200:])
    code = finish(pid, fd)
    check(code == 0, "zaptail: exit code %r" % code)


def main():
    return each_in_a_folder("shown-while-working-", [packview_decompile, zaptail_editing])

if __name__ == "__main__":
    sys.exit(main())
