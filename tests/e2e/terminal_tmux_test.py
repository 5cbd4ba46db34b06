#!/usr/bin/env python3
"""Terminals as users have them, in tmux: the example door in an 80x24 pane shows both its
status line and the cursor's row; TERM=dumb gets the text and the prompt while the program
runs; a terminal left in another program's raw mode gets line editing and echo back; a
decompile past the file-size limit ends with "Out of Room", the terminal as it was and no
temporary file left; two callers at once behind the README's socat line each get their own
door while the operator's terminal is left alone."""
import os
import shutil
import sys
import tempfile
import time

# The shared pane helper, without leaving compiled files in the source tree.
sys.dont_write_bytecode = True
from tmux_kit import check, free_port, listening, saved_modes, shell_pane, summary, wait_until  # noqa: E402

PROBE = os.path.abspath(sys.argv[1])
DOOR = os.path.abspath(sys.argv[2])
PACKVIEW = os.path.abspath(sys.argv[3])
PACK = os.path.abspath(sys.argv[4])


def main():
    if shutil.which("tmux") is None:
        print("tmux is not installed")
        return 77
    d = tempfile.mkdtemp(prefix="kit-terminal-e2e-")
    t = None
    try:
        # 80x24: the status line on row 25 of the screen keeps the terminal's last row.
        t = shell_pane("terminal", "TERM=xterm-256color", "", "%s 0 0 Guest" % DOOR, d, 24)
        t.wait_for("Type anything")
        t.keys("hello")
        screen = t.wait_for("hello")
        rows = screen.split("\n")
        check("Guest" in rows[23] and "TL:" in rows[23], "status line on the last row: %r" % rows[23])
        y = int(t("display", "-p", "-t", "pane", "#{cursor_y}"))
        check("hello" in rows[y] and y < 23, "the cursor's row in view: row %d %r" % (y, rows[y]))
        for i in range(30):  # enough lines to scroll the text window
            t.keys("Enter", "line%d" % i)
        screen = t.wait_for("line29")
        rows = screen.split("\n")
        y = int(t("display", "-p", "-t", "pane", "#{cursor_y}"))
        check("line29" in rows[y] and "TL:" in rows[23], "after scrolling: cursor row %r, last %r" % (rows[y], rows[23]))
        t.keys("Escape")
        t.wait_for("DONE")
        check(saved_modes(d, "before") == saved_modes(d, "after"), "stty -a unchanged after the door")
        t.kill()

        # TERM=dumb: the prompt is there while the program waits.
        t = shell_pane("terminal", "TERM=dumb", "", PROBE, d)
        screen = t.wait_for("Press keys, q ends:")
        # The typed command line holds "EXIT=" too, wherever bash scrolled it: only a line of
        # its own says the program ended.
        ended = any(line.startswith("EXIT=") for line in screen.split("\n"))
        check("pid" in screen and not ended, "dumb: text shown while the program runs")
        t.keys("x")
        t.wait_for("Press keys, q ends: 120")
        t.keys("q")
        screen = t.wait_for("DONE")
        check("bye" in screen, "dumb: the last line at the end")
        t.kill()

        # ulimit -f: the write fails as a full disk does instead of killing the program.
        work = os.path.join(d, "pack")
        os.mkdir(work)
        shutil.copy(PACK, work)
        t = shell_pane("terminal", "TERM=xterm-256color", "cd %s;" % work, "(ulimit -f 4; %s /decompile)" % PACKVIEW, d)
        t.wait_for("Push Enter")
        t.keys("GlyPhs", "Enter")  # the password, typed unseen at the banner
        screen = t.wait_for("DONE")
        check("Out of Room" in screen and "EXIT=1" in screen, "Out of Room: %r" % screen.split("\n")[-12:])
        check(saved_modes(d, "before") == saved_modes(d, "after"), "stty -a unchanged after Out of Room")
        left = [f for f in os.listdir(work) if f.startswith(".")]
        check(left == [], "no temporary file left: %r" % left)
        t.kill()

        # Two callers at once: each door in a session of its own, none on the operator's pane.
        if shutil.which("socat") and shutil.which("telnet"):
            port = free_port()
            board = ("DOOR_COM1=telnet:3 socat TCP-LISTEN:%d,bind=127.0.0.1,reuseaddr,fork "
                     "EXEC:'%s 1 38400 Guest',fdin=3,fdout=3,setsid" % (port, DOOR))
            t = shell_pane("terminal", "TERM=xterm-256color", "", board, d)
            wait_until(lambda: listening(port))
            for caller in (1, 2):
                t("new-window", "-d", "-t", ":%d" % caller, "telnet 127.0.0.1 %d; sleep 30" % port)
            for caller in (1, 2):
                check(wait_until(lambda: "Type anything" in t("capture-pane", "-p", "-t", ":%d" % caller)),
                      "caller %d greeted" % caller)
                t("send-keys", "-t", ":%d" % caller, "node%d" % caller)
            time.sleep(0.5)
            for caller in (1, 2):
                seen = t("capture-pane", "-p", "-t", ":%d" % caller)
                check("node%d" % caller in seen and "node%d" % (3 - caller) not in seen,
                      "caller %d sees only its own door" % caller)
                t("send-keys", "-t", ":%d" % caller, "Escape")
            time.sleep(0.5)
            operator = t("capture-pane", "-p", "-t", ":0")
            check("Welcome" not in operator and "node" not in operator and "TL:" not in operator,
                  "operator's pane untouched: %r" % operator)
            t.kill()

        # Another program's raw mode left on the terminal is not restored.
        t = shell_pane("terminal", "TERM=xterm-256color", "stty -icanon -echo;", PROBE, d)
        t.wait_for("Press keys, q ends:")
        t.keys("q")
        t.wait_for("DONE")
        after = saved_modes(d, "after").split()
        check("icanon" in after and "echo" in after, "line editing and echo given back")
        t.kill()
    finally:
        if t:
            t.kill()
        shutil.rmtree(d, ignore_errors=True)
    return summary()


if __name__ == "__main__":
    sys.exit(main())
