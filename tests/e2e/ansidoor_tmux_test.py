#!/usr/bin/env python3
"""ansidoor as its users meet it, inside tmux: the local door in a folder of real art, and
a board's caller reached through a DOOR32.SYS in the three ways boards hand one over (a
telnet socket inherited by number, the caller on the door's standard input and output,
and a port of the board's to connect back to), and through a DOOR.SYS and a DORINFO1.DEF
too. Checks what each screen shows, in which colours, the operator's screen at 80x25 and
80x24, callers whose terminals read UTF-8 (--utf8), the exit code, and that the terminal
is left as it was found.

    ansidoor_tmux_test.py ANSIDOOR SHARED_ART_DIR EXAMPLE_SCREENS_DIR
"""
import os
import shutil
import socket
import subprocess
import sys
import tempfile
import time

# The shared pane helper, without leaving compiled files in the source tree.
sys.dont_write_bytecode = True
from tmux_kit import (Pane, check, colour_of, free_port, listening, quote, read_when_there, summary,  # noqa: E402
                      wait_until, written_whole, xterm)

ANSIDOOR = os.path.abspath(sys.argv[1])
ART = os.path.abspath(sys.argv[2])
SCREENS = os.path.abspath(sys.argv[3])


def forget_last_run(work):
    """Removes what the last door left in work: its exit code and the terminal's modes."""
    for f in ("code", "before", "after"):
        if os.path.exists(os.path.join(work, f)):
            os.remove(os.path.join(work, f))


def save_after(work):
    """The terminal's modes once the door has ended, in a file that appears whole."""
    return written_whole("stty -g", work + "/after")


def menu_name(name):
    """How the menu shows a name: at most 12 cells, a longer one cut around a "~"."""
    if len(name) <= 12:
        return name
    dot = name.rfind(".")
    ext = name[dot:dot + 4] if dot >= 0 else ""
    return name[:11 - len(ext)] + "~" + ext


def menu_names(names):
    """The menu's texts for the listed names: cut names that come out alike, or like a name
    shown uncut, are numbered after their "~" with numbers no other entry shows."""
    shown = [menu_name(n) for n in names]
    cut = [len(n) > 12 for n in names]
    taken = {t for t, c in zip(shown, cut) if not c}
    done = set()
    for i, text in enumerate(shown):
        if not cut[i] or i in done:
            continue
        alike = [k for k in range(i, len(shown)) if cut[k] and shown[k] == text]
        done.update(alike)
        if len(alike) == 1 and text not in taken:
            taken.add(text)
            continue
        tilde, n = text.rfind("~"), 0
        for k in alike:
            while True:
                n += 1
                number = str(n)
                numbered = text[:max(tilde - len(number), 0)] + "~" + number + text[tilde + 1:]
                if numbered not in taken:
                    break
            shown[k] = numbered
            taken.add(numbered)
    return shown


def listed(folder):
    """The menu's files: regular .ANS files, and links that lead to one."""
    def art(n):
        path = os.path.join(folder, n)
        target = os.path.basename(os.path.realpath(path))
        return (not n.startswith(".") and n.lower().endswith(".ans") and os.path.isfile(path)
                and (not os.path.islink(path) or (not target.startswith(".") and target.lower().endswith(".ans"))))
    return sorted(filter(art, os.listdir(folder)))[:26]


def expected_menu(names):
    lines, row = [], ""
    for i, n in enumerate(menu_names(names)):
        entry = "(%s) %s" % (chr(65 + i), n)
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


# A caller's client for the raw-byte ways in: port, connect or listen, then how the pane reads
# what comes back: cp437 (as a terminal of the BBS kind shows the glyphs) or utf8 (as it comes),
# and optionally a file that keeps the whole stream for a look at it.
CALLER = r"""
import os, select, socket, sys, tty
port, listen, cp437 = int(sys.argv[1]), sys.argv[2] == "listen", sys.argv[3] == "cp437"
heard = open(sys.argv[4], "wb", buffering=0) if len(sys.argv) > 4 else None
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
        if heard:
            heard.write(data)
        os.write(1, data.decode("cp437").encode("utf-8") if cp437 else data)
"""


def write_caller(work):
    path = os.path.join(work, "caller.py")
    with open(path, "w") as f:
        f.write(CALLER)
    return path


def read(path):
    try:
        with open(path) as f:
            return f.read()
    except OSError:
        return None


def local_door_in_real_art(work, rows):
    names = listed(ART)
    where = "local %dx%d" % (80, rows)
    forget_last_run(work)
    with Pane("ansidoor", xterm("stty -g >%s/before; %s; echo $? >%s/code; %s; sleep 60"
                                % (work, quote(ANSIDOOR), work, save_after(work))), ART, rows) as t:
        t.wait_for("Enter To Continue:")
        screen = t.text()
        check("Welcome to VELDrA ANSI viewer" in screen, "%s: the welcome" % where)
        check("Running under: DOS v" in screen, "%s: the system it runs under" % where)
        t.keys("x", "Enter")
        t.wait_for("Choice:")
        lines = t.rows()
        top = next(i for i, l in enumerate(lines) if l == " Select ANSI file to View:")
        want = expected_menu(names)
        check(lines[top + 2:top + 2 + len(want)] == want,
              "%s: the menu as laid out\n  got  %r\n  want %r" % (where, lines[top + 2:top + 2 + len(want)], want))
        check(t.colour_of("Select ANSI file to View:") == 12, "%s: the menu in light red" % where)

        # The tutorial's last lines, in its colours, with the box glyphs of code page 437.
        if "BF-TUTOR.ANS" in names:
            letter = chr(65 + names.index("BF-TUTOR.ANS"))
            t.keys(letter.lower())
            screen = t.wait_for("for requests beg and do art for my bbs")
            colours = {c.fg for row in t.cells() for c in row if c.char.strip()}
            check(len(colours) >= 3, "%s: the screen in its colours (%s)" % (where, sorted(colours)))
            check("²" in screen or "▀" in screen or "█" in screen, "%s: CP437 glyphs" % where)
            t.keys("Space")
            t.wait_for("Select ANSI file to View:")
        t.keys("-")
        check(wait_until(lambda: read(work + "/after") is not None), "%s: the door ended on -" % where)
        check(read(work + "/code") == "0\n", "%s: exit code 0, not %r" % (where, read(work + "/code")))
        check(read(work + "/after") == read(work + "/before"), "%s: the terminal restored" % where)


def drop_file(work, comm, handle):
    path = os.path.join(work, "DOOR32.SYS")
    with open(path, "w", newline="") as f:
        f.write("%d\r\n%d\r\n38400\r\nTest Board 1.0\r\n7\r\nAnn Caller\r\nannie\r\n50\r\n20\r\n1\r\n2\r\n"
                % (comm, handle))
    return path


def board_caller(work, how, rows=25):
    """A caller through a drop file. how: telnet (socket on descriptor 3, the telnet client
    calls), stdio (the caller on the door's standard input and output, raw bytes) or connect
    (the door connects back to the board's port). rows: the operator's terminal."""
    port = free_port()
    caller_script = write_caller(work)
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
        "stdio": "python3 %s %d connect cp437" % (quote(caller_script), port),
        "connect": "python3 %s %d listen cp437" % (quote(caller_script), port),
    }[how]
    forget_last_run(work)
    door_command = "stty -g >%s/before; %s; %s; sleep 60" % (work, board, save_after(work))
    door_pane = caller_pane = None
    try:
        if how == "connect":
            caller_pane = Pane("ansidoor", xterm(caller + "; sleep 60"), SCREENS)
            check(wait_until(lambda: listening(port)), "%s: the board listens" % how)
            door_pane = Pane("ansidoor", xterm(door_command), SCREENS)
        else:
            door_pane = Pane("ansidoor", xterm(door_command), SCREENS, rows)
            check(wait_until(lambda: listening(port)), "%s: the board listens" % how)
            caller_pane = Pane("ansidoor", xterm(caller + "; sleep 60"), SCREENS)
        run_board_caller(work, "%s %dx%d" % (how, 80, rows), door_pane, caller_pane)
    finally:
        for pane in (caller_pane, door_pane):
            if pane:
                pane.kill()


def caller_opens_the_colours(caller):
    """Past the welcome and the menu to the colour chart, drawn whole."""
    caller.wait_for("Enter To Continue:")
    caller.keys("Enter")
    caller.wait_for("(-) Exit")
    caller.keys(chr(65 + listed(SCREENS).index("COLOURS.ANS")))
    caller.wait_for("Any key returns to the menu.")


def run_board_caller(work, where, door, caller):
    how = where.split()[0]
    caller.wait_for("Enter To Continue:")
    caller.keys("Enter")
    caller.wait_for("(-) Exit")
    screen = caller.text()
    check(" Select ANSI file to View:" in screen, "%s: the caller sees the menu" % where)
    check(caller.colour_of("Select ANSI file to View:") == 12, "%s: the menu in light red" % where)
    names = listed(SCREENS)
    check("(A) %s" % menu_names(names)[0] in screen, "%s: the first entry" % where)
    if how != "stdio":  # there the local screen is kept in memory only
        local = door.text()
        check("Ann Caller" in local and "annie" in local, "%s: the caller's names on the status line" % where)
        check("TL: 20:" in local or "TL: 19:" in local, "%s: the minutes left from the drop file" % where)

    letter = chr(65 + names.index("COLOURS.ANS"))
    caller.keys(letter)
    caller.wait_for("The sixteen colours of the text screen")
    caller.wait_for("Any key returns to the menu.")
    rows = caller.cells()
    for name, colour in (("light red", 12), ("yellow", 14), ("light cyan", 11), ("green", 2)):
        check(colour_of(rows, name) == colour, "%s: the caller sees %s in colour %d" % (where, name, colour))
    # The caller gets CP437 as it is: the telnet client in tmux cannot show it, the
    # CP437 caller can.
    if how != "telnet":
        check("██▓▓▒▒░░" in caller.text(), "%s: the caller sees the shading glyphs" % where)
    if how != "stdio":
        check("██▓▓▒▒░░" in door.text(), "%s: the shading glyphs locally" % where)
        check(door.colour_of("light red") == 12, "%s: the local screen in colour too" % where)
        # The caller's row 24 stands just above the status line, whole: at 80x24 the view
        # follows the cursor, which the screen leaves on that row.
        local = door.settle().rstrip("\n").split("\n")
        check(local[-2].startswith(" Any key returns to the menu.") and "Ann Caller" in local[-1],
              "%s: the operator sees the caller's row 24 above the status line:\n%s" % (where, "\n".join(local)))
        check(not any("blink" in l and "Any key" in l for l in local), "%s: nothing wraps" % where)

    # The caller hangs up.
    hung_up = time.monotonic()
    if how == "telnet":
        caller.keys("C-]")
        caller.wait_for("telnet>")
        caller.keys("quit", "Enter")
    else:
        caller.kill()  # the caller's terminal closes
    ended = wait_until(lambda: read(work + "/after") is not None, 5)
    took = time.monotonic() - hung_up
    check(ended and took < 2.5, "%s: hanging up ends the door within 2 s (took %.1f s)" % (where, took))
    check(read(work + "/code") == "0\n", "%s: exit code 0, not %r" % (where, read(work + "/code")))
    check(read(work + "/after") == read(work + "/before"), "%s: the terminal restored" % where)
    if how == "telnet":
        check("* Lost Carrier!" in door.text(), "%s: the lost carrier shown locally" % where)


# The same caller in each layout a board may write, on a port and so on stdio.
DROP_FILES = {
    "DOOR32.SYS": ["2", "-1", "38400", "Test Board 1.0", "7", "Ann Caller", "annie", "50", "20", "1", "2"],
    "DOOR.SYS": ["COM1:", "38400", "8", "2", "38400", "Y", "N", "Y", "Y", "Ann Caller", "Town", "555", "555", "",
                 "50", "1", "12/31/26", "1200", "20", "GR", "24"],
    "DORINFO1.DEF": ["Test Board 1.0", "Sam", "Sysop", "COM1", "38400 BAUD,N,8,1", "0", "Ann", "Caller", "Town",
                     "1", "50", "20", "-1"],
}


def board_formats(work):
    """Each drop file on stdio: the welcome, the menu, a screen and "-", which ends the door
    with exit code 0."""
    caller_script = write_caller(work)
    for name, lines in DROP_FILES.items():
        folder = os.path.join(work, name.replace(".", "-"))
        os.makedirs(folder, exist_ok=True)
        path = os.path.join(folder, name)
        with open(path, "w", newline="") as f:
            f.write("".join(l + "\r\n" for l in lines))
        port = free_port()
        forget_last_run(work)
        board = "socat TCP-LISTEN:%d,bind=127.0.0.1,reuseaddr SYSTEM:%s" % (
            port, quote("%s %s; echo $? >%s/code" % (quote(ANSIDOOR), quote(path), work)))
        with Pane("ansidoor", xterm(board + "; sleep 60"), SCREENS) as door:
            check(wait_until(lambda: listening(port)), "%s: the board listens" % name)
            with Pane("ansidoor", xterm("python3 %s %d connect cp437; sleep 60" % (quote(caller_script), port)),
                      SCREENS) as caller:
                caller_opens_the_colours(caller)
                check("██▓▓▒▒░░" in caller.text(), "%s: the caller sees the screen" % name)
                caller.keys("Space")
                caller.wait_for("Select ANSI file to View:")
                caller.keys("-")
                check(read_when_there(work + "/code", 10) == "0\n",
                      "%s: \"-\" ends the door with exit code 0, not %r" % (name, read(work + "/code")))


def pty_board_caller(work):
    """A board runs the door on a pty of its own with the caller on it, as Unix boards do,
    through a DORINFO1.DEF with graphics 2: the caller's first bytes are the door's own
    ANSI text, with none of the operator's screen before them."""
    folder = os.path.join(work, "pty")
    os.makedirs(folder, exist_ok=True)
    path = os.path.join(folder, "DORINFO1.DEF")
    lines = DROP_FILES["DORINFO1.DEF"][:]
    lines[9] = "2"
    with open(path, "w", newline="") as f:
        f.write("".join(l + "\r\n" for l in lines))
    port = free_port()
    door = "%s %s; echo $? >%s/code" % (quote(ANSIDOOR), quote(path), folder)
    board = subprocess.Popen(["socat", "TCP-LISTEN:%d,bind=127.0.0.1,reuseaddr" % port,
                              "SYSTEM:%s,pty,setsid,ctty,stderr" % door],
                             cwd=SCREENS, env=dict(os.environ, TERM="xterm-256color"))
    heard = b""
    try:
        check(wait_until(lambda: listening(port)), "pty: the board listens")
        caller = socket.create_connection(("127.0.0.1", port))
        caller.settimeout(10)
        while b"Enter To Continue:" not in heard:
            data = caller.recv(4096)
            if not data:
                break
            heard += data
        want = b"\x1b[0;40m\r\nWelcome to VELDrA ANSI viewer\r\n"
        check(heard.startswith(want), "pty: the caller's first bytes are the door's ANSI welcome, not %r" % heard[:200])
        caller.sendall(b"\r")
        caller.sendall(b"-")
        check(read_when_there(folder + "/code", 10) == "0\n", "pty: \"-\" ends the door with exit code 0")
        caller.close()
    except OSError as e:
        check(False, "pty: the caller's connection (%s); heard %r" % (e, heard[:200]))
    finally:
        board.kill()
        board.wait()


def utf8_callers(work):
    """With --utf8 the callers of a UTF-8 terminal see the blocks: a socket client through
    a board on stdio (and the whole stream is valid UTF-8), and a telnet client on an
    inherited socket."""
    script = write_caller(work)
    heard_path = os.path.join(work, "heard")
    for how in ("stdio", "telnet"):
        where = "--utf8 %s" % how
        port = free_port()
        forget_last_run(work)
        door = "%s --utf8 %s" % (quote(ANSIDOOR), quote(drop_file(work, 2, 3 if how == "telnet" else -1)))
        board = "socat TCP-LISTEN:%d,bind=127.0.0.1,reuseaddr SYSTEM:%s%s" % (
            port, quote(door + "; echo $? >%s/code" % work), ",fdin=3,fdout=3" if how == "telnet" else "")
        client = ("python3 %s %d connect utf8 %s" % (quote(script), port, quote(heard_path)) if how == "stdio"
                  else "telnet 127.0.0.1 %d" % port)
        with Pane("ansidoor", xterm(board + "; sleep 60"), SCREENS) as door_pane:
            check(wait_until(lambda: listening(port)), "%s: the board listens" % where)
            with Pane("ansidoor", xterm(client + "; sleep 60"), SCREENS) as caller:
                caller_opens_the_colours(caller)
                check("██▓▓▒▒░░" in caller.text() and "▀▄▀▄" in caller.text(),
                      "%s: the caller sees the blocks:\n%s" % (where, caller.text()))
                check(caller.colour_of("light red") == 12, "%s: in their colours" % where)
                if how == "telnet":  # on stdio the local screen is kept in memory only
                    check("██▓▓▒▒░░" in door_pane.text(), "%s: the operator's screen as ever" % where)
                caller.keys("Space")
                caller.wait_for("Select ANSI file to View:")
                caller.keys("-")
                check(read_when_there(work + "/code", 10) == "0\n", "%s: \"-\" ends the door with exit code 0" % where)
        if how == "stdio":
            with open(heard_path, "rb") as f:
                heard = f.read()
            try:
                text = heard.decode("utf-8")
                check("\u2588" in text and "\x1b[" in text, "%s: U+2588 for 0xDB, escape sequences as they are" % where)
            except UnicodeDecodeError as e:
                check(False, "%s: the stream is valid UTF-8 (%s)" % (where, e))


def dumb_terminal_screens():
    """TERM=dumb: a screen drawn by cursor moves reaches the user at its wait for a key, each
    of its rows once, as a pipe gets the final screen."""
    names = listed(SCREENS)
    with Pane("ansidoor", "env -u COLORTERM TERM=dumb sh -c %s" % quote("%s; sleep 60" % quote(ANSIDOOR)),
              SCREENS, 25) as t:
        t.wait_for("Enter To Continue:")
        t.keys("Enter")
        t.wait_for("Choice:")
        t.keys(chr(97 + names.index("CURSOR.ANS")))
        screen = t.wait_for("Any key returns to the menu.")
        seen = t.text(history=200)
        for line in ("Drawn from the bottom up.", "The frame came by moves:", "by its row and column."):
            check(seen.count(line) == 1, "dumb: %r shown once, not %d times" % (line, seen.count(line)))
        check("╔" + "═" * 44 + "╗" in seen and "╚" + "═" * 44 + "╝" in seen, "dumb: the frame's top and bottom")
        t.keys("Space")
        t.wait_for("Choice:")
        t.keys("-")


def local_door_without_keyboard():
    """Run locally with its input at an end, the door says so instead of waiting out its
    time limit."""
    try:
        r = subprocess.run([ANSIDOOR], cwd=SCREENS, stdin=subprocess.DEVNULL, capture_output=True, timeout=30)
    except subprocess.TimeoutExpired:
        check(False, "no keyboard: the door ends instead of waiting")
        return
    check(r.returncode == 1, "no keyboard: exit code 1, not %d" % r.returncode)
    check(b"standard input ended" in r.stderr, "no keyboard: said on stderr: %r" % r.stderr)
    check(b"Enter To Continue:" in r.stdout, "no keyboard: the welcome was written first")


def main():
    for tool in ("tmux", "socat", "telnet"):
        if not shutil.which(tool):
            print("%s is not installed; skipped" % tool)
            return 77
    work = tempfile.mkdtemp(prefix="ansidoor-e2e-")
    try:
        if os.path.isdir(ART):
            for rows in (25, 24):
                local_door_in_real_art(work, rows)
        else:
            print("no shared art in %s: the local run skipped" % ART)
        for how in ("telnet", "stdio", "connect"):
            board_caller(work, how)
        board_caller(work, "telnet", 24)
        board_formats(work)
        pty_board_caller(work)
        utf8_callers(work)
        dumb_terminal_screens()
        local_door_without_keyboard()
    finally:
        shutil.rmtree(work, ignore_errors=True)
    return summary()


if __name__ == "__main__":
    sys.exit(main())
