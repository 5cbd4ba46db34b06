"""A program in a tmux pane, as a user sees it, for the end-to-end tests.

Every Pane runs on a tmux server of its own: scenarios never wait on one another, and a
new server on a socket just killed can fail to start, so no socket is used twice.

    with Pane("cd /x && prog; echo DONE-$?; sleep 30", rows=24) as p:
        p.wait_for("Choice:")
        p.keys("a")
        p.type("typed text")
        colour = p.colour_of("Select")          # PC colour of a text on the screen
        cell = p.cells()[row - 1][col - 1]      # Cell(char, fg, bg, blink)

Colours are the PC colour numbers (0 to 15), read back from what tmux shows: the 16 SGR
colours, bold as bright, 256-colour and 24-bit colours by the nearest VGA colour.
"""
import collections
import itertools
import os
import re
import subprocess
import time

SGR_TO_PC = [0, 4, 2, 6, 1, 5, 3, 7]
VGA = [(0, 0, 0), (0, 0, 170), (0, 170, 0), (0, 170, 170), (170, 0, 0), (170, 0, 170),
       (170, 85, 0), (170, 170, 170), (85, 85, 85), (85, 85, 255), (85, 255, 85),
       (85, 255, 255), (255, 85, 85), (255, 85, 255), (255, 255, 85), (255, 255, 255)]

Cell = collections.namedtuple("Cell", "char fg bg blink")

_servers = itertools.count(1)


def quote(s):
    """s as one word for sh."""
    return "'" + s.replace("'", "'\\''") + "'"


def wait_until(cond, seconds=10):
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
    fg, bg, bold, blink = 7, 0, False, False
    for m in re.finditer(r"\x1b\[([0-9;:]*)m|\x1b[^\[]|(\n)|(.)", dump):
        if m.group(2) is not None:
            rows.append(row)
            row = []
            continue
        if m.group(3) is not None:
            row.append(Cell(m.group(3), fg + 8 if bold and fg < 8 else fg, bg, blink))
            continue
        if m.group(1) is None:
            continue
        p = [int(x) if x.isdigit() else 0 for x in re.split("[;:]", m.group(1))]
        i = 0
        while i < len(p):
            n = p[i]
            if n == 0:
                fg, bg, bold, blink = 7, 0, False, False
            elif n == 1:
                bold = True
            elif n == 22:
                bold = False
            elif n == 5:
                blink = True
            elif n == 25:
                blink = False
            elif 30 <= n <= 37:
                fg = SGR_TO_PC[n - 30]
            elif n == 39:
                fg = 7
            elif 40 <= n <= 47:
                bg = SGR_TO_PC[n - 40]
            elif n == 49:
                bg = 0
            elif 90 <= n <= 97:
                fg = SGR_TO_PC[n - 90] + 8
            elif 100 <= n <= 107:
                bg = SGR_TO_PC[n - 100] + 8
            elif n in (38, 48) and i + 1 < len(p):
                if p[i + 1] == 5 and i + 2 < len(p):
                    colour = _xterm256(p[i + 2])
                    i += 2
                elif p[i + 1] == 2 and i + 4 < len(p):
                    colour = nearest_vga(p[i + 2:i + 5])
                    i += 4
                else:
                    colour = None
                    i += 1
                if colour is not None:
                    if n == 38:
                        fg = colour
                    else:
                        bg = colour
            i += 1
    return rows + [row]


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
    """command runs under shell in a new cols x rows pane, in cwd, with TERM=xterm-256color
    and no COLORTERM (so the 16 SGR colours), plus env."""

    def __init__(self, command, rows=25, cols=80, cwd=None, env=None, tag="kit", shell="sh"):
        self.socket = "%s-e2e-%d-%d" % (tag, os.getpid(), next(_servers))
        settings = dict(env or {})
        settings.setdefault("TERM", "xterm-256color")
        assign = " ".join("%s=%s" % (k, quote(v)) for k, v in settings.items())
        self("new-session", "-d", "-s", "pane", "-x", str(cols), "-y", str(rows),
             *(["-c", cwd] if cwd else []),
             "env -u COLORTERM %s %s -c %s" % (assign, shell, quote(command)))

    def __call__(self, *args):
        """A tmux command on this pane's server; its output."""
        return subprocess.run(["tmux", "-L", self.socket, "-f", "/dev/null", *args],
                              check=True, capture_output=True, text=True).stdout

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.kill()

    def text(self, history=0):
        """The screen as text, with up to history rows of the scrollback above it."""
        return self("capture-pane", "-p", "-t", "pane", *(["-S", str(-history)] if history else []))

    def rows(self, history=0):
        return self.text(history).split("\n")

    def cells(self):
        return cells(self("capture-pane", "-p", "-e", "-t", "pane"))

    def colour_of(self, text):
        return colour_of(self.cells(), text)

    def keys(self, *keys):
        """tmux key names: "Enter", "Up", "C-c", or plain letters."""
        self("send-keys", "-t", "pane", *keys)

    def type(self, text):
        """text as typed, every character as it is."""
        if text:
            self("send-keys", "-t", "pane", "-l", text)

    def wait_for(self, text, seconds=20, history=0):
        """Waits until text shows; returns the screen then. Raises AssertionError with
        what the pane shows when it never does."""
        end = time.monotonic() + seconds
        shown = ""
        while time.monotonic() < end:
            shown = self.text(history)
            if text in shown:
                return shown
            time.sleep(0.05)
        raise AssertionError("%r never showed; the pane shows:\n%s" % (text, shown))

    def bell_rang(self):
        return self("display-message", "-p", "-t", "pane", "#{window_bell_flag}").strip() == "1"

    def kill(self):
        subprocess.run(["tmux", "-L", self.socket, "kill-server"], capture_output=True)


class Checks:
    """Failed checks are printed as they come and counted for the exit status."""

    def __init__(self):
        self.failures = []

    def __call__(self, cond, what):
        if not cond:
            self.failures.append(what)
            print("FAIL:", what)
        return cond

    def status(self, name):
        if self.failures:
            print("%s: %d check(s) failed" % (name, len(self.failures)))
            return 1
        print("%s: all checks passed" % name)
        return 0
