"""What the tmux end-to-end tests share: the list of failed checks and the verdict (which
the signal test, with no pane, takes too), shell quoting, files a pane's shell writes
whole, loopback ports, and a pane on a tmux server of its own (or a shell there that keeps
the terminal's modes from before and after a command).

    from tmux_kit import Pane, check, quote, read_when_there, summary

Colours read back from a pane are PC colour numbers (0 to 15): the 16 SGR colours, bold as
bright, 256-colour and 24-bit colours by the nearest VGA colour; fg_code keeps the
foreground as the terminal was told it ("33", "38;5;130", "38;2;170;85;0", None for the
default), for tests of the palette itself.
"""
import collections
import os
import re
import socket
import struct
import subprocess
import time

failures = []


def check(cond, what):
    if not cond:
        failures.append(what)
        print("FAIL:", what)


def quote(s):
    return "'" + s.replace("'", "'\\''") + "'"


def written_whole(command, name):
    """Shell text that runs command into NAME by way of NAME.part, so that a reader never
    sees half of it."""
    return "%s >%s.part; mv %s.part %s" % (command, name, name, name)


def read_when_there(path, seconds=10):
    """The file's text once it is there; None when it never comes."""
    end = time.monotonic() + seconds
    while True:
        if os.path.exists(path):
            with open(path) as f:
                return f.read()
        if time.monotonic() >= end:
            return None
        time.sleep(0.05)


def free_port():
    """A loopback port nobody listens on right now."""
    s = socket.socket()
    s.bind(("127.0.0.1", 0))
    port = s.getsockname()[1]
    s.close()
    return port


def listening(port):
    with open("/proc/net/tcp") as f:
        return any(":%04X 00000000:0000 0A" % port in line for line in f)


def plain_pack(entries):
    """A pack with an empty key (data stored as it is) and entries of (name, data)."""
    records, data = b"", b""
    for name, body in entries:
        records += struct.pack("<B8siiBB", len(name), name.encode(), len(data), len(body), ord("a"), 0)
        data += body
    records += struct.pack("<B8siiBB", 0, b"", 0, 0, 0, 0)
    return b"made in a test\r\n\x1a" + b"\x1a" + records + data


def each_in_a_folder(prefix, tests):
    """Runs each test(folder) in a scratch folder of its own (a door lists every screen
    there), removed afterwards; the exit code for the test."""
    import shutil
    import tempfile
    work = tempfile.mkdtemp(prefix=prefix)
    try:
        for n, test in enumerate(tests):
            folder = os.path.join(work, str(n))
            os.mkdir(folder)
            test(folder)
    finally:
        shutil.rmtree(work)
    return summary()


def summary():
    """Prints the outcome; the exit code for the test."""
    print("%d failure(s)" % len(failures) if failures else "all checks passed")
    return 1 if failures else 0


def xterm(command, shell="sh"):
    """command under shell with TERM=xterm-256color and no COLORTERM: the 256-colour set."""
    return "env -u COLORTERM TERM=xterm-256color %s -c %s" % (shell, quote(command))


SGR_TO_PC = [0, 4, 2, 6, 1, 5, 3, 7]
VGA = [(0, 0, 0), (0, 0, 170), (0, 170, 0), (0, 170, 170), (170, 0, 0), (170, 0, 170),
       (170, 85, 0), (170, 170, 170), (85, 85, 85), (85, 85, 255), (85, 255, 85),
       (85, 255, 255), (255, 85, 85), (255, 85, 255), (255, 255, 85), (255, 255, 255)]

Cell = collections.namedtuple("Cell", "char fg bg blink fg_code", defaults=(None,))


def wait_until(cond, seconds=10):
    """Whether cond() came true within the seconds."""
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        if cond():
            return True
        time.sleep(0.05)
    return cond()


def nearest_vga(rgb):
    return min(range(16), key=lambda i: sum((a - b) ** 2 for a, b in zip(VGA[i], rgb)))


def _xterm256(n):
    if n < 16:
        return SGR_TO_PC[n % 8] + (8 if n >= 8 else 0)
    if n >= 232:
        v = 8 + 10 * (n - 232)
        return nearest_vga((v, v, v))
    n -= 16
    level = [0, 95, 135, 175, 215, 255]
    return nearest_vga((level[n // 36], level[n // 6 % 6], level[n % 6]))


def cells(dump):
    """A capture-pane -e dump as rows of Cells. tmux names only the changes, so the
    colours carry over from one row to the next."""
    rows, row = [], []
    fg, bg, bold, blink, code = 7, 0, False, False, None
    for m in re.finditer(r"\x1b\[([0-9;:]*)m|\x1b[^\[]|(\n)|(.)", dump):
        if m.group(2) is not None:
            rows.append(row)
            row = []
            continue
        if m.group(3) is not None:
            row.append(Cell(m.group(3), fg + 8 if bold and fg < 8 else fg, bg, blink, code))
            continue
        if m.group(1) is None:
            continue
        p = [int(x) if x.isdigit() else 0 for x in re.split("[;:]", m.group(1))]
        i = 0
        while i < len(p):
            n = p[i]
            if n == 0:
                fg, bg, bold, blink, code = 7, 0, False, False, None
            elif n == 1:
                bold = True
            elif n == 22:
                bold = False
            elif n == 5:
                blink = True
            elif n == 25:
                blink = False
            elif 30 <= n <= 37:
                fg, code = SGR_TO_PC[n - 30], str(n)
            elif n == 39:
                fg, code = 7, None
            elif 40 <= n <= 47:
                bg = SGR_TO_PC[n - 40]
            elif n == 49:
                bg = 0
            elif 90 <= n <= 97:
                fg, code = SGR_TO_PC[n - 90] + 8, str(n)
            elif 100 <= n <= 107:
                bg = SGR_TO_PC[n - 100] + 8
            elif n in (38, 48) and i + 1 < len(p):
                said = None
                if p[i + 1] == 5 and i + 2 < len(p):
                    colour = _xterm256(p[i + 2])
                    said = ";".join(map(str, p[i:i + 3]))
                    i += 2
                elif p[i + 1] == 2 and i + 4 < len(p):
                    colour = nearest_vga(p[i + 2:i + 5])
                    said = ";".join(map(str, p[i:i + 5]))
                    i += 4
                else:
                    colour = None
                    i += 1
                if colour is not None:
                    if n == 38:
                        fg, code = colour, said
                    else:
                        bg = colour
            i += 1
    return rows + [row]


def fg_codes(rows, text):
    """The foregrounds of text where it first stands, as the terminal was told them."""
    for row in rows:
        line = "".join(c.char for c in row)
        at = line.find(text)
        if at >= 0:
            return {c.fg_code for c in row[at:at + len(text)] if c.char != " "}
    return None


def colour_of(rows, text):
    """The one foreground colour of text where it first stands, or None (not there, or
    in more than one colour)."""
    for row in rows:
        line = "".join(c.char for c in row)
        at = line.find(text)
        if at >= 0:
            colours = {c.fg for c in row[at:at + len(text)] if c.char != " "}
            return colours.pop() if len(colours) == 1 else None
    return None


class Pane:
    """One pane running command in cwd, on a tmux server of its own: a new server on the
    socket of one just killed may fail to start, so none is reused."""

    started = 0

    def __init__(self, name, command, cwd, rows=25, cols=80):
        Pane.started += 1
        self.socket = "kit-%s-%d-%d" % (name, os.getpid(), Pane.started)
        self("new-session", "-d", "-s", "pane", "-x", str(cols), "-y", str(rows), "-c", cwd, command)

    def __call__(self, *args):
        return subprocess.run(["tmux", "-L", self.socket, "-f", "/dev/null", *args],
                              check=True, capture_output=True, text=True).stdout

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.kill()

    def text(self, history=0):
        """The pane, with up to history rows of its scrollback above."""
        return self("capture-pane", "-p", "-t", "pane", *(["-S", str(-history)] if history else []))

    def keys(self, *keys):
        self("send-keys", "-t", "pane", *keys)

    def type(self, text):
        """text as typed, every character as it is."""
        if text:
            self("send-keys", "-t", "pane", "-l", text)

    def cells(self):
        """The screen as rows of Cells (char, fg, bg, blink)."""
        return cells(self("capture-pane", "-p", "-e", "-t", "pane"))

    def colour_of(self, text):
        return colour_of(self.cells(), text)

    def rows(self, history=0):
        return self.text(history).split("\n")

    def bell_rang(self):
        return self("display-message", "-p", "-t", "pane", "#{window_bell_flag}").strip() == "1"

    def wait_for(self, text, seconds=10, history=0):
        end = time.monotonic() + seconds
        screen = ""
        while time.monotonic() < end:
            screen = self.text(history)
            if text in screen:
                return screen
            time.sleep(0.05)
        raise AssertionError("never showed %r; the pane shows:\n%s" % (text, screen))

    def settle(self, step=0.5):
        """The pane once it has stopped changing."""
        last, end = None, time.monotonic() + 5
        while time.monotonic() < end:
            now = self.text()
            if now == last:
                return now
            last = now
            time.sleep(step)
        return last

    def kill(self):
        subprocess.run(["tmux", "-L", self.socket, "kill-server"], capture_output=True)


def shell_pane(name, env, before, command, d, rows=25):
    """A shell in a fresh 80xrows pane running command, its environment set by env and
    before run first; stty -a saved in d around it, then EXIT=status and DONE shown."""
    p = Pane(name, "env %s bash --norc --noprofile" % env, d, rows)
    p("set-option", "-g", "status", "off")
    p.keys("%s stty -a > %s/before; %s; echo EXIT=$?; stty -a > %s/after; echo DONE"
           % (before, d, command, d), "Enter")
    return p


def saved_modes(d, which):
    """What a shell_pane saved of the terminal's modes: "before" or "after"."""
    with open(os.path.join(d, which)) as f:
        return f.read()


def sauce_trailer(title=b"Title", author=b"Author", group=b"Group", flags=0, comments=(), width=80):
    """A SAUCE trailer for a test's art: Ctrl-Z, the comment block when there are
    comments, and the 128-byte record (ANSI, width x 25, IBM VGA)."""
    block = b"COMNT" + b"".join(c.ljust(64) for c in comments) if comments else b""
    record = (b"SAUCE00" + title.ljust(35) + author.ljust(20) + group.ljust(20) + b"20240101"
              + struct.pack("<IBBHHHHBB", 0, 1, 1, width, 25, 0, 0, len(comments), flags)
              + b"IBM VGA".ljust(22, b"\0"))
    return b"\x1a" + block + record
