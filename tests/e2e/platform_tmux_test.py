#!/usr/bin/env python3
"""The host terminal in a real terminal: runs the probe inside tmux, checks the glyphs and
colours tmux shows, that keys arrive as PC codes, and that the terminal is left as found
(stty -a unchanged, the prompt on a fresh line below the output) after a normal end and
after SIGTERM."""
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

PROBE = os.path.abspath(sys.argv[1])
# A server of its own for every pane: a new one on a socket just killed may fail to start.
SOCKET_BASE = "kit-platform-e2e-%d" % os.getpid()
SOCKET = SOCKET_BASE
VGA = [(0, 0, 0), (0, 0, 170), (0, 170, 0), (0, 170, 170), (170, 0, 0), (170, 0, 170),
       (170, 85, 0), (170, 170, 170), (85, 85, 85), (85, 85, 255), (85, 255, 85),
       (85, 255, 255), (255, 85, 85), (255, 85, 255), (255, 255, 85), (255, 255, 255)]
SGR_TO_PC = [0, 4, 2, 6, 1, 5, 3, 7]
failures = []


def tmux(*args):
    return subprocess.run(["tmux", "-L", SOCKET, "-f", "/dev/null", *args],
                          check=True, capture_output=True, text=True).stdout


def wait_for(text, seconds=10):
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        screen = tmux("capture-pane", "-p")
        if text in screen:
            return screen
        time.sleep(0.05)
    raise AssertionError("timed out waiting for %r; the pane shows:\n%s" % (text, screen))


def check(cond, what):
    if not cond:
        failures.append(what)
        print("FAIL:", what)


def nearest(rgb):
    return min(range(16), key=lambda i: sum((a - b) ** 2 for a, b in zip(VGA[i], rgb)))


def cells(line):
    """One captured row (capture-pane -e) as [(char, fg, bg, blink)] in PC colours."""
    out, fg, bg, bold, blink = [], 7, 0, False, False
    for m in re.finditer(r"\x1b\[([0-9;]*)m|(.)", line):
        if m.group(2) is not None:
            f = fg + 8 if bold and fg < 8 else fg
            out.append((m.group(2), f, bg, blink))
            continue
        p = [int(x) if x else 0 for x in m.group(1).split(";")]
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
            elif 90 <= n <= 97:
                fg = SGR_TO_PC[n - 90] + 8
            elif 40 <= n <= 47:
                bg = SGR_TO_PC[n - 40]
            elif n == 39:
                fg = 7
            elif n == 49:
                bg = 0
            elif n in (38, 48) and i + 1 < len(p):
                if p[i + 1] == 2:
                    c = nearest(p[i + 2:i + 5])
                    i += 4
                else:
                    c = p[i + 2]
                    c = SGR_TO_PC[c % 8] + (8 if c >= 8 else 0) if c < 16 else 7
                    i += 2
                if n == 38:
                    fg = c
                else:
                    bg = c
            i += 1
    return out


def run_probe(env, finish):
    """Starts the probe in a fresh 80x25 pane; finish(dir) ends it; returns what is left."""
    global SOCKET
    d = tempfile.mkdtemp(prefix="kit-e2e-")
    SOCKET = "%s-%s" % (SOCKET_BASE, os.path.basename(d))
    tmux("new-session", "-d", "-x", "80", "-y", "25", "-e", env, "bash --norc --noprofile")
    tmux("set-option", "-g", "status", "off")
    tmux("send-keys", "stty -a > %s/before; %s; echo EXIT=$?; stty -a > %s/after; echo DONE" % (d, PROBE, d), "Enter")
    screen = wait_for("Press keys, q ends:")
    try:
        finish(screen)
        final = wait_for("DONE")
        with open(os.path.join(d, "before")) as a, open(os.path.join(d, "after")) as b:
            check(a.read() == b.read(), "stty -a unchanged after the probe (%s)" % env)
        return final
    finally:
        tmux("kill-server")
        shutil.rmtree(d, ignore_errors=True)


def glyphs_and_colours(screen, mode):
    rows = screen.split("\n")
    check(rows[1].startswith("╔══╦══╗ ┌─┬─┐ █▓▒░▄▀▌▐■"), "box and block glyphs, row 2 (%s): %r" % (mode, rows[1]))
    check(rows[2].startswith("╚══╩══╝ └─┴─┘ ☺☻♥♦♣♠♫⌂ß°"), "box and control glyphs, row 3 (%s): %r" % (mode, rows[2]))
    coloured = tmux("capture-pane", "-p", "-e").split("\n")
    fgs = cells(coloured[3])[:16]
    check([c[1] for c in fgs] == list(range(16)), "16 foregrounds (%s): %r" % (mode, fgs))
    bgs = cells(coloured[4])[:13]
    check([c[2] for c in bgs[:8]] == list(range(8)), "8 backgrounds (%s): %r" % (mode, bgs))
    check(all(c[1] == 15 for c in bgs[:8]), "white on the backgrounds (%s)" % mode)
    check(all(c[3] and c[1] == 14 and c[2] == 0 for c in bgs[8:13]), "blink kept apart from the background (%s)" % mode)


def main():
    if shutil.which("tmux") is None:
        print("tmux is not installed")
        return 77

    for env, mode in (("COLORTERM=", "16 colours"), ("COLORTERM=truecolor", "24-bit")):
        def keys_then_quit(screen):
            glyphs_and_colours(screen, mode)
            tmux("send-keys", "Up", "F1", "F12", "Home", "C-c", "é", "x")
            typed = "Press keys, q ends: 0 72 0 59 0 134 0 71 3 130 120"
            wait_for(typed)
            # Esc on its own, or the q after it would read as Alt+Q
            tmux("send-keys", "Escape")
            wait_for(typed + " 27")
            tmux("send-keys", "q")
        final = run_probe(env, keys_then_quit)
        rows = final.split("\n")
        check(rows[5] == "Press keys, q ends: 0 72 0 59 0 134 0 71 3 130 120 27", "key codes (%s): %r" % (mode, rows[5]))
        check(rows[6] == "bye" and rows[7] == "EXIT=0", "prompt below the output (%s): %r" % (mode, rows[5:9]))
        check(rows[1].startswith("╔══"), "output stays on the screen after the end (%s)" % mode)

    def terminate(screen):
        pid = re.search(r"pid (\d+)", screen).group(1)
        os.kill(int(pid), 15)
    final = run_probe("COLORTERM=", terminate)
    rows = final.split("\n")
    exit_row = next((i for i, r in enumerate(rows) if r.startswith("EXIT=")), None)
    # bash may say "Terminated" first, on the fresh line below the output
    check(exit_row in (6, 7) and rows[exit_row] == "EXIT=143" and rows[5] == "Press keys, q ends:",
          "SIGTERM: usual status, prompt below the output: %r" % rows[4:9])

    if failures:
        print("%d failure(s)" % len(failures))
        return 1
    print("ok")
    return 0


if __name__ == "__main__":
    sys.exit(main())
