#!/usr/bin/env python3
"""ansidoor as its users meet it, inside tmux: the local door in a folder of real art, and
a board's caller reached through a DOOR32.SYS in the three ways boards hand one over (a
telnet socket inherited by number, the caller on the door's standard input and output,
and a port of the board's to connect back to). Checks what each screen shows, in which
colours, the exit code, and that the terminal is left as it was found.

    ansidoor_tmux_test.py ANSIDOOR SHARED_ART_DIR EXAMPLE_SCREENS_DIR
"""
import os
import re
import shutil
import socket
import subprocess
import sys
import tempfile
import time

ANSIDOOR = os.path.abspath(sys.argv[1])
ART = os.path.abspath(sys.argv[2])
SCREENS = os.path.abspath(sys.argv[3])
SGR_TO_PC = [0, 4, 2, 6, 1, 5, 3, 7]
failures = []
servers = 0


def check(cond, what):
    if not cond:
        failures.append(what)
        print("FAIL:", what)


class Tmux:
    """A tmux server of its own, so that no scenario waits on another's."""

    def __init__(self):
        global servers
        servers += 1
        self.socket = "kit-ansidoor-e2e-%d-%d" % (os.getpid(), servers)

    def __call__(self, *args):
        return subprocess.run(["tmux", "-L", self.socket, "-f", "/dev/null", *args],
                              check=True, capture_output=True, text=True).stdout

    def start(self, name, command, cwd):
        self("new-session", "-d", "-s", name, "-x", "80", "-y", "25", "-c", cwd,
             "env -u COLORTERM TERM=xterm-256color sh -c %s" % quote(command))

    def text(self, name):
        return self("capture-pane", "-p", "-t", name)

    def rows(self, name):
        return cells(self("capture-pane", "-p", "-e", "-t", name))

    def keys(self, name, *keys):
        self("send-keys", "-t", name, *keys)

    def wait_for(self, name, text, seconds=10):
        end = time.monotonic() + seconds
        screen = ""
        while time.monotonic() < end:
            screen = self.text(name)
            if text in screen:
                return screen
            time.sleep(0.05)
        raise AssertionError("%s never showed %r; it shows:\n%s" % (name, text, screen))

    def kill(self):
        subprocess.run(["tmux", "-L", self.socket, "kill-server"], capture_output=True)


def save_after(work):
    """The terminal's modes once the door has ended, in a file that appears whole."""
    return "stty -g >%s/after.part; mv %s/after.part %s/after" % (work, work, work)


def quote(s):
    return "'" + s.replace("'", "'\\''") + "'"


def cells(dump):
    """A captured pane as rows of [(char, fg)] in PC colours; bright as 90-97 or bold. The
    colours carry from row to row, as tmux writes them."""
    rows, out, fg, bold = [], [], 7, False
    for m in re.finditer(r"\x1b\[([0-9;:]*)m|(\n)|(.)", dump):
        if m.group(2) is not None:
            rows.append(out)
            out = []
            continue
        if m.group(3) is not None:
            out.append((m.group(3), fg + 8 if bold and fg < 8 else fg))
            continue
        p = [int(x) if x.isdigit() else 0 for x in re.split("[;:]", m.group(1))]
        i = 0
        while i < len(p):
            n = p[i]
            if n == 0:
                fg, bold = 7, False
            elif n == 1:
                bold = True
            elif n == 22:
                bold = False
            elif 30 <= n <= 37:
                fg = SGR_TO_PC[n - 30]
            elif 90 <= n <= 97:
                fg = SGR_TO_PC[n - 90] + 8
            elif n == 39:
                fg = 7
            elif n in (38, 48):
                i += 4 if i + 1 < len(p) and p[i + 1] == 2 else 2
                if n == 38:
                    fg = -1  # 24-bit: not expected here
            i += 1
    return rows + [out]


def colour_of(rows, text):
    """The one colour of text where it first stands, or None."""
    for row in rows:
        line = "".join(c for c, _ in row)
        at = line.find(text)
        if at >= 0:
            colours = {f for (c, f) in row[at:at + len(text)] if c != " "}
            return colours.pop() if len(colours) == 1 else None
    return None


def menu_name(name):
    """How the menu shows a name: at most 12 cells, a longer one cut around a "~"."""
    if len(name) <= 12:
        return name
    dot = name.rfind(".")
    ext = name[dot:dot + 4] if dot >= 0 else ""
    return name[:11 - len(ext)] + "~" + ext


def listed(folder):
    names = sorted(n for n in os.listdir(folder)
                   if not n.startswith(".") and n.lower().endswith(".ans")
                   and os.path.isfile(os.path.join(folder, n))
                   and not os.path.islink(os.path.join(folder, n)))
    return names[:26]


def expected_menu(names):
    lines, row = [], ""
    for i, n in enumerate(names):
        entry = "(%s) %s" % (chr(65 + i), menu_name(n))
        if i % 4 == 3:
            lines.append(row + entry)
            row = ""
        else:
            row += entry.ljust(18)
    if not names:
        lines.append("None Availabe")
        lines.append("")
    lines.append(row + "(-) Exit")
    return lines


# A caller's terminal of the BBS kind for the raw-byte ways in: keys go out as typed, and
# what comes back is read as CP437, so the pane shows the glyphs as such a terminal would.
CP437_CALLER = r"""
import os, select, socket, sys, termios, tty
port, listen = int(sys.argv[1]), sys.argv[2] == "listen"
if listen:
    server = socket.socket()
    server.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    server.bind(("127.0.0.1", port))
    server.listen(1)
    conn = server.accept()[0]
else:
    conn = socket.create_connection(("127.0.0.1", port))
tty.setraw(0)
while True:
    ready = select.select([0, conn], [], [])[0]
    if 0 in ready:
        conn.sendall(os.read(0, 1024))
    if conn in ready:
        data = conn.recv(4096)
        if not data:
            break
        os.write(1, data.decode("cp437").encode("utf-8"))
"""


def free_port():
    s = socket.socket()
    s.bind(("127.0.0.1", 0))
    port = s.getsockname()[1]
    s.close()
    return port


def listening(port):
    with open("/proc/net/tcp") as f:
        return any(":%04X 00000000:0000 0A" % port in line for line in f)


def wait_until(cond, seconds=10):
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        if cond():
            return True
        time.sleep(0.05)
    return cond()


def read(path):
    try:
        with open(path) as f:
            return f.read()
    except OSError:
        return None


def local_door_in_real_art(work):
    names = listed(ART)
    t = Tmux()
    try:
        t.start("door", "stty -g >%s/before; %s; echo $? >%s/code; %s; sleep 60"
                % (work, quote(ANSIDOOR), work, save_after(work)), ART)
        t.wait_for("door", "Enter To Continue:")
        screen = t.text("door")
        check("Welcome to VELDrA ANSI viewer" in screen, "local: the welcome")
        check("Running under: DOS v" in screen, "local: the system it runs under")
        t.keys("door", "x", "Enter")
        t.wait_for("door", "Choice:")
        lines = t.text("door").split("\n")
        top = next(i for i, l in enumerate(lines) if l == " Select ANSI file to View:")
        want = expected_menu(names)
        check(lines[top + 2:top + 2 + len(want)] == want,
              "local: the menu as laid out\n  got  %r\n  want %r" % (lines[top + 2:top + 2 + len(want)], want))
        check(colour_of(t.rows("door"), "Select ANSI file to View:") == 12, "local: the menu in light red")

        # The tutorial's last lines, in its colours, with the box glyphs of code page 437.
        if "BF-TUTOR.ANS" in names:
            letter = chr(65 + names.index("BF-TUTOR.ANS"))
            t.keys("door", letter.lower())
            screen = t.wait_for("door", "for requests beg and do art for my bbs")
            colours = {f for row in t.rows("door") for (c, f) in row if c.strip()}
            check(len(colours) >= 3, "local: the screen in its colours (%s)" % sorted(colours))
            check("²" in screen or "▀" in screen or "█" in screen, "local: CP437 glyphs")
            t.keys("door", "Space")
            t.wait_for("door", "Select ANSI file to View:")
        t.keys("door", "-")
        check(wait_until(lambda: read(work + "/after") is not None), "local: the door ended on -")
        check(read(work + "/code") == "0\n", "local: exit code 0, not %r" % read(work + "/code"))
        check(read(work + "/after") == read(work + "/before"), "local: the terminal restored")
    finally:
        t.kill()


def drop_file(work, comm, handle):
    path = os.path.join(work, "DOOR32.SYS")
    with open(path, "w", newline="") as f:
        f.write("%d\r\n%d\r\n38400\r\nTest Board 1.0\r\n7\r\nAnn Caller\r\nannie\r\n50\r\n20\r\n1\r\n2\r\n"
                % (comm, handle))
    return path


def board_caller(work, how):
    """A caller through a drop file. how: telnet (socket on descriptor 3, the telnet client
    calls), stdio (the caller on the door's standard input and output, raw bytes) or connect
    (the door connects back to the board's port)."""
    port = free_port()
    t = Tmux()
    caller_script = os.path.join(work, "caller.py")
    with open(caller_script, "w") as f:
        f.write(CP437_CALLER)
    door = "%s %s" % (quote(ANSIDOOR), quote(drop_file(work, 2, 3 if how == "telnet" else -1)))
    if how == "connect":
        door += " %d" % port
    board = {
        "telnet": "socat TCP-LISTEN:%d,bind=127.0.0.1,reuseaddr SYSTEM:%s,fdin=3,fdout=3"
                  % (port, quote(door + "; echo $? >%s/code" % work)),
        "stdio": "socat TCP-LISTEN:%d,bind=127.0.0.1,reuseaddr SYSTEM:%s"
                 % (port, quote(door + "; echo $? >%s/code" % work)),
        "connect": "%s; echo $? >%s/code" % (door, work),
    }[how]
    caller = {
        "telnet": "telnet 127.0.0.1 %d" % port,
        "stdio": "python3 %s %d connect" % (quote(caller_script), port),
        "connect": "python3 %s %d listen" % (quote(caller_script), port),
    }[how]
    try:
        for f in ("code", "before", "after"):
            if os.path.exists(os.path.join(work, f)):
                os.remove(os.path.join(work, f))
        if how == "connect":
            t.start("caller", caller + "; sleep 60", SCREENS)
            check(wait_until(lambda: listening(port)), "%s: the board listens" % how)
            t.start("door", "stty -g >%s/before; %s; %s; sleep 60" % (work, board, save_after(work)), SCREENS)
        else:
            t.start("door", "stty -g >%s/before; %s; %s; sleep 60" % (work, board, save_after(work)), SCREENS)
            check(wait_until(lambda: listening(port)), "%s: the board listens" % how)
            t.start("caller", caller + "; sleep 60", SCREENS)
        t.wait_for("caller", "Enter To Continue:")
        t.keys("caller", "Enter")
        t.wait_for("caller", "(-) Exit")
        screen = t.text("caller")
        check(" Select ANSI file to View:" in screen, "%s: the caller sees the menu" % how)
        check(colour_of(t.rows("caller"), "Select ANSI file to View:") == 12, "%s: the menu in light red" % how)
        names = listed(SCREENS)
        check("(A) %s" % menu_name(names[0]) in screen, "%s: the first entry" % how)
        if how != "stdio":  # there the local screen is kept in memory only
            local = t.text("door")
            check("Ann Caller" in local and "annie" in local, "%s: the caller's names on the status line" % how)
            check("TL: 20:" in local or "TL: 19:" in local, "%s: the minutes left from the drop file" % how)

        letter = chr(65 + names.index("COLOURS.ANS"))
        t.keys("caller", letter)
        t.wait_for("caller", "The sixteen colours of the text screen")
        t.wait_for("caller", "Any key returns to the menu.")
        rows = t.rows("caller")
        for name, colour in (("light red", 12), ("yellow", 14), ("light cyan", 11), ("green", 2)):
            check(colour_of(rows, name) == colour, "%s: the caller sees %s in colour %d" % (how, name, colour))
        # The caller gets CP437 as it is: the telnet client in tmux cannot show it, the
        # CP437 caller can.
        if how != "telnet":
            check("██▓▓▒▒░░" in t.text("caller"), "%s: the caller sees the shading glyphs" % how)
        if how != "stdio":
            check("██▓▓▒▒░░" in t.text("door"), "%s: the shading glyphs locally" % how)
            check(colour_of(t.rows("door"), "light red") == 12, "%s: the local screen in colour too" % how)

        # The caller hangs up.
        hung_up = time.monotonic()
        if how == "telnet":
            t.keys("caller", "C-]")
            t.wait_for("caller", "telnet>")
            t.keys("caller", "quit", "Enter")
        else:
            t("kill-session", "-t", "caller")  # the caller's terminal closes
        ended = wait_until(lambda: read(work + "/after") is not None, 5)
        took = time.monotonic() - hung_up
        check(ended and took < 2.5, "%s: hanging up ends the door within 2 s (took %.1f s)" % (how, took))
        check(read(work + "/code") == "0\n", "%s: exit code 0, not %r" % (how, read(work + "/code")))
        check(read(work + "/after") == read(work + "/before"), "%s: the terminal restored" % how)
        if how == "telnet":
            check("* Lost Carrier!" in t.text("door"), "%s: the lost carrier shown locally" % how)
    finally:
        t.kill()


def main():
    for tool in ("tmux", "socat", "telnet"):
        if not shutil.which(tool):
            print("%s is not installed; skipped" % tool)
            return 77
    work = tempfile.mkdtemp(prefix="ansidoor-e2e-")
    try:
        if os.path.isdir(ART):
            local_door_in_real_art(work)
        else:
            print("no shared art in %s: the local run skipped" % ART)
        for how in ("telnet", "stdio", "connect"):
            board_caller(work, how)
    finally:
        shutil.rmtree(work, ignore_errors=True)
    if failures:
        print("%d check(s) failed" % len(failures))
        return 1
    print("ansidoor e2e: all checks passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
