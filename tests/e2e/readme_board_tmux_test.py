#!/usr/bin/env python3
"""The README's board examples, run as they stand: each shell block of its "ansidoor on a
board" section, with its ports, its /tmp/door folder and its build/bin made this run's.
The lines a caller types in another terminal run in panes of their own; every caller
goes through the welcome, the menu, a screen and "-".

    readme_board_tmux_test.py ANSIDOOR SOURCE_DIR
"""
import os
import re
import shutil
import sys
import tempfile

sys.dont_write_bytecode = True
from tmux_kit import Pane, check, free_port, listening, summary, wait_until, xterm  # noqa: E402

ANSIDOOR = os.path.abspath(sys.argv[1])
SOURCE = os.path.abspath(sys.argv[2])


def blocks():
    with open(os.path.join(SOURCE, "README.md")) as f:
        text = f.read()
    section = text.split("\n## ansidoor on a board\n", 1)[1].split("\n## ", 1)[0]
    return re.findall(r"```sh\n(.*?)```", section, re.S)


def panes_of(block):
    """The block's commands as panes: (is_caller, commands). A line whose comment says
    "from another terminal" (or a third) is a caller of its own; the rest run in turn."""
    lines, joined = [], ""
    for line in block.splitlines():
        joined += line[:-1] + " " if line.endswith("\\") else line
        if not line.endswith("\\"):
            lines.append(joined)
            joined = ""
    panes = []
    for line in lines:
        command, _, comment = line.partition("  #")
        caller = "from a" in comment
        if caller or not panes or panes[-1][0]:
            panes.append((caller, [command.strip()]))
        else:
            panes[-1][1].append(command.strip())
    return panes


def drive(where, caller, utf8):
    caller.wait_for("Enter To Continue:", 15)
    caller.keys("Enter")
    menu = caller.wait_for("(-) Exit")
    letter = re.search(r"\((.)\) COLOURS\.ANS", menu)
    check(letter is not None, "%s: COLOURS.ANS in the menu:\n%s" % (where, menu))
    if not letter:
        return
    caller.keys(letter.group(1))
    caller.wait_for("Any key returns to the menu.")
    if utf8:
        check("██▓▓▒▒░░" in caller.text(), "%s: the UTF-8 caller sees the blocks" % where)
    caller.keys("Space")
    caller.wait_for("Select ANSI file to View:")
    caller.keys("-")


def run_block(n, block, work):
    ports = {"2323": str(free_port()), "4000": str(free_port())}
    bindir = os.path.dirname(ANSIDOOR) + "/"

    def mine(command):
        command = re.sub(r"\b(2323|4000)\b", lambda m: ports[m.group(1)], command)
        return command.replace("/tmp/door", work).replace("../../build/bin/", bindir)

    opened, callers, listens = [], [], set()
    try:
        for k, (caller, commands) in enumerate(panes_of(block)):
            text = mine("\n".join(commands))
            # A pane that calls a port an earlier one listens on waits for it.
            for port in listens:
                if port in text:
                    check(wait_until(lambda: listening(int(port)), 15), "block %d: port %s listens" % (n, port))
            listens |= set(re.findall(r"TCP-LISTEN:(\d+)", text))
            pane = Pane("readme", xterm(text + "\nsleep 60"), SOURCE)
            opened.append(pane)
            if caller:
                callers.append(pane)
                # The next pane may need this caller in first (a board that then listens).
                pane.wait_for("", 1)
        for i, caller in enumerate(callers):
            drive("block %d, caller %d" % (n, i + 1), caller, "--utf8" in block)
    finally:
        for pane in opened:
            pane.kill()


def main():
    for tool in ("tmux", "socat", "telnet"):
        if not shutil.which(tool):
            print("%s is not installed; skipped" % tool)
            return 77
    found = blocks()
    check(len(found) >= 3, "the README's board section has its examples (%d)" % len(found))
    for n, block in enumerate(found, 1):
        work = tempfile.mkdtemp(prefix="readme-board-")
        try:
            run_block(n, block, work)
        finally:
            shutil.rmtree(work, ignore_errors=True)
    return summary()


if __name__ == "__main__":
    sys.exit(main())
