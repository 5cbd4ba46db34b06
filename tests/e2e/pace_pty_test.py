#!/usr/bin/env python3
"""The pace of --baud as a terminal on a pty receives it: the moment each glyph arrives is
recorded, the mean rate is held against the nominal one (ten bits a byte) and the largest
gap against its bound; a key shows the rest at once, whole and in order, and Ctrl+C ends
the program with the terminal restored. A busy machine may hold a run back: each timed
check has three tries, and one within the bounds is enough.
The door's caller is a socket the door connects back to (as a board's port), the door
itself on a pty: the caller's bytes are timed as they arrive, and the local screen's glyphs
on the pty beside them.
  pace_pty_test.py ANSTYPE [ANSIDOOR]"""
import os
import re
import select
import signal
import socket
import subprocess
import sys
import termios
import time

from pty_kit import record, spawn  # noqa: E402
from tmux_kit import check, each_in_a_folder  # noqa: E402

ANSTYPE = os.path.abspath(sys.argv[1])
ANSIDOOR = os.path.abspath(sys.argv[2]) if len(sys.argv) > 2 else None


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


def anstype_into_a_pipe(work):
    """Standard output not a terminal: the run still takes the pace's time."""
    text = art(20)
    with open(os.path.join(work, "PIPE.ANS"), "wb") as f:
        f.write(text)
    start = time.monotonic()
    done = subprocess.run([ANSTYPE, "--baud", "9600", "PIPE.ANS"], cwd=work, stdin=subprocess.DEVNULL,
                          stdout=subprocess.PIPE, timeout=30)
    took = time.monotonic() - start
    nominal = len(text) * 10 / 9600
    check(done.returncode == 0, "pipe: exit status %d" % done.returncode)
    check(took >= nominal * 0.98, "pipe: the run took %.2f s, the pace %.2f s" % (took, nominal))
    check(b"R20:" in done.stdout, "pipe: the screen's text came out")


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


class Door:
    """ansidoor --baud RATE for a caller on a socket it connects back to, on a pty of its
    own; what each side got, with moments."""

    def __init__(self, work, rate):
        with open(os.path.join(work, "DOOR32.SYS"), "w", newline="") as f:
            f.write("2\r\n-1\r\n38400\r\nTest Board 1.0\r\n7\r\nAnn Caller\r\nannie\r\n50\r\n20\r\n1\r\n2\r\n")
        server = socket.socket()
        server.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        server.bind(("127.0.0.1", 0))
        server.listen(1)
        port = server.getsockname()[1]
        self.pid, self.pty = spawn([ANSIDOOR, "--baud", str(rate), "DOOR32.SYS", str(port)], work)
        server.settimeout(10)
        self.caller, _ = server.accept()
        server.close()
        self.heard, self.local, self.status = [], [], None

    def pump(self, seconds):
        end = time.monotonic() + seconds
        while time.monotonic() < end:
            ready, _, _ = select.select([self.caller, self.pty], [], [], max(0.0, end - time.monotonic()))
            t = time.monotonic()
            if self.caller in ready:
                data = self.caller.recv(65536)
                if not data:
                    return
                self.heard.extend((t, b) for b in data)
            if self.pty in ready:
                try:
                    data = os.read(self.pty, 65536)
                except OSError:
                    data = b""
                self.local.extend((t, b) for b in data)

    def pump_local(self, seconds):
        ready, _, _ = select.select([self.pty], [], [], seconds)
        if ready:
            try:
                self.local.extend((time.monotonic(), b) for b in os.read(self.pty, 65536))
            except OSError:
                pass

    def wait_for(self, text, seconds=10):
        end = time.monotonic() + seconds
        while text not in self.stream() and time.monotonic() < end:
            self.pump(0.05)
        return text in self.stream()

    def stream(self):
        return bytes(b for _, b in self.heard)

    def finish(self):
        """"-" at the menu; the exit status."""
        self.wait_for(b"Choice: ")
        self.caller.sendall(b"-")
        end = time.monotonic() + 10
        while time.monotonic() < end:
            self.pump(0.05)
            done, status = os.waitpid(self.pid, os.WNOHANG)
            if done:
                self.status = os.waitstatus_to_exitcode(status)
                break
        if self.status is None:
            os.kill(self.pid, signal.SIGKILL)
            os.waitpid(self.pid, 0)
        self.caller.close()
        os.close(self.pty)
        return self.status


def door_screen(work, rate, key=None, key_at=1.0):
    """The door shows PACE.ANS at rate; key: "caller" or "local" presses one key_at seconds
    into the screen. Answers the door, the art's moments on the caller's side and when the
    screen was chosen."""
    door = Door(work, rate)
    door.wait_for(b"Enter To Continue:")
    door.caller.sendall(b"\r")
    asked = time.monotonic()
    door.wait_for(b"Choice: ")
    chosen = time.monotonic()
    # The menu is the door's own text: at once, not at the pace (it is some 100 bytes).
    check(chosen - asked < 0.3, "door: the menu came %.2f s after Enter, not at the pace" % (chosen - asked))
    door.caller.sendall(b"A")
    text = open(os.path.join(work, "PACE.ANS"), "rb").read()
    if key:
        door.pump(key_at)
        if key == "caller":
            door.caller.sendall(b"k")
        else:
            os.write(door.pty, b"k")
    door.wait_for(text, 60)
    # The screen stays until a key of its own: the one that ended the pace was taken.
    door.pump(0.5)
    stayed = door.stream().count(b"Choice: ") == 1
    door.caller.sendall(b"x")
    return door, text, chosen, stayed


def door_rate(work, rate):
    text = art(20)
    with open(os.path.join(work, "PACE.ANS"), "wb") as f:
        f.write(text)

    def run():
        door, text_, chosen, stayed = door_screen(work, rate)
        code = door.finish()
        stream = door.stream()
        at = stream.find(text)
        if at < 0:
            return [(False, "the caller got the screen whole and in order")]
        moments = [t for t, _ in door.heard[at:at + len(text)]]
        rate_got = (len(text) - 1) / (moments[-1] - moments[0])
        gap = max(b - a for a, b in zip(moments, moments[1:])) * 1000
        # The local screen's glyphs while the caller's came.
        local = [(t, c) for t, c in glyphs(door.local) if moments[0] - 0.05 <= t <= moments[-1] + 0.05]
        want = "".join(chr(c) for c in text if 0x21 <= c <= 0x7e)
        chars = iter(c for _, c in local)
        drew_all = all(c in chars for c in want)  # in order; the status line's counts may come between
        local_gap = (max(b - a for (a, _), (b, _) in zip(local, local[1:])) * 1000) if len(local) > 1 else 1e9
        nominal = rate / 10
        return [(code == 0, "exit status %r" % code),
                (abs(rate_got - nominal) <= nominal * 0.02, "caller's mean rate %.1f B/s against %.0f" % (rate_got, nominal)),
                (gap <= 20, "caller's largest gap %.1f ms, bound 20 ms" % gap),
                (drew_all, "the local screen drew the art as the caller got it"),
                (local_gap <= 20 + 33, "local screen's largest gap %.1f ms, bound a frame past 20 ms" % local_gap)]

    timed("ansidoor --baud %d" % rate, 3, run)


def door_key_ends_pace(work):
    text = art(48)
    with open(os.path.join(work, "PACE.ANS"), "wb") as f:
        f.write(text)
    for side in ("caller", "local"):
        door, _, chosen, stayed = door_screen(work, 2400, key=side)
        code = door.finish()
        stream = door.stream()
        at = stream.find(text)
        check(at >= 0, "door, %s key: the rest arrived whole and in order" % side)
        if at >= 0:
            took = door.heard[at + len(text) - 1][0] - chosen
            check(took < 3, "door, %s key: the screen ended %.1f s after it was chosen, not at the pace's end"
                  % (side, took))
        check(stayed, "door, %s key: the key ended the pace only; the screen waited for one of its own" % side)
        check(code == 0, "door, %s key: exit status %r" % (side, code))


def door_hang_up(work):
    """The caller hangs up while the screen is paced: the door ends at once."""
    with open(os.path.join(work, "PACE.ANS"), "wb") as f:
        f.write(art(20))
    door = Door(work, 300)
    door.wait_for(b"Enter To Continue:")
    door.caller.sendall(b"\r")
    door.wait_for(b"Choice: ")
    door.caller.sendall(b"A")
    door.wait_for(b"R01:")
    door.caller.close()
    gone = time.monotonic()
    status = None
    while status is None and time.monotonic() - gone < 10:
        door.pump_local(0.05)
        done, code = os.waitpid(door.pid, os.WNOHANG)
        if done:
            status = os.waitstatus_to_exitcode(code)
    took = time.monotonic() - gone
    if status is None:
        os.kill(door.pid, signal.SIGKILL)
        os.waitpid(door.pid, 0)
    os.close(door.pty)
    check(status == 0, "hang-up: exit status %r" % status)
    # At once, not at the guard's next second; the screen had 40 s to go.
    check(took < 0.5, "hang-up: the door ended %.2f s after the caller left" % took)


def main():
    tests = [lambda w: anstype_rate(w, 2400, 20, 20), lambda w: anstype_rate(w, 38400, 200, 20),
             anstype_key_ends_pace, anstype_into_a_pipe, anstype_break]
    if ANSIDOOR:
        tests += [lambda w: door_rate(w, 2400), door_key_ends_pace, door_hang_up]
    return each_in_a_folder("pace-", tests)


if __name__ == "__main__":
    sys.exit(main())
