#!/usr/bin/env python3
"""zaptail in a real terminal (tmux), as a user runs it, on real art copied into a scratch
folder: the result is the file's first KeepCount lines, never cutting a line that shows
something, then the reset line and the file's SAUCE trailer; BACKUP.ANS holds
the file as it was, TEMPFILE.DAT is gone, the count shows, the exit status is 0. A key
pressed in a pause ends both pauses and reaches the shell afterwards; a second run in the
same folder is refused with exit status 1 and changes nothing; on a full disk (a small tmpfs, when this runs
as root) the file survives."""
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import time

# The shared pane helper, without leaving compiled files in the source tree.
sys.dont_write_bytecode = True
from tmux_kit import Pane, check, quote, summary, xterm  # noqa: E402

ZAPTAIL = os.path.abspath(sys.argv[1])
ART = os.path.join(sys.argv[2], "art")
RESET = b"\x1b[0m\x1b[255D\r\n"
HISTORY = 3000


def start(folder, name, rows=25, after=""):
    """Starts zaptail NAME in folder in a fresh pane; `after` runs in the shell once it ends."""
    return Pane("zaptail", xterm("%s %s; echo DONE-$?%s; sleep 30" % (quote(ZAPTAIL), name, after), "bash"),
                folder, rows)


def dismiss_report(pane):
    """The report empties the keyboard after a short wait, then takes one key."""
    pane.wait_for("Hit any key to return to system", 20, HISTORY)
    time.sleep(1)
    pane.keys("x")


def finish(pane, text="DONE-"):
    with pane:
        return pane.wait_for(text, 20, HISTORY)


def lines(data):
    """Lines as the trimmer reads them, each with whether it has a line end: the first
    Ctrl-Z ends the file; a CR ends a line, an LF right after it belongs to it; with no CR
    at all (converted art) each LF ends a line."""
    t = trailer(data)
    data = data[:len(data) - len(t)] if t else data
    data = data.split(b"\x1a")[0]
    end = b"\n" if b"\r" not in data else b"\r"
    out, i = [], 0
    while i < len(data):
        j = data.find(end, i)
        if j < 0:
            out.append((data[i:], False))
            break
        out.append((data[i:j], True))
        i = j + 2 if end == b"\r" and data[j + 1:j + 2] == b"\n" else j + 1
    return out


def shows(line):
    """Something other than blanks and tabs outside the escape sequences."""
    text = re.sub(rb"\x1b\[[\x20-\x3f]*[\x40-\x7e]?", b"", line).replace(b"\x1b", b"")
    return text.strip(b" \t") != b""


def trailer(data):
    """The SAUCE trailer at the end, or None: the last 128 bytes when they begin with
    SAUCE00, the comment block before them where the count puts it, and a Ctrl-Z before
    those where there is one."""
    if len(data) < 128 or data[-128:-121] != b"SAUCE00":
        return None
    count = data[-128 + 104]
    block = 5 + 64 * count if count else 0
    if block and (block + 128 > len(data) or data[-128 - block:-128 - block + 5] != b"COMNT"):
        block = 0
    start = len(data) - 128 - block
    if start > 0 and data[start - 1:start] == b"\x1a":
        start -= 1
    return data[start:]


def expected(data):
    """The result and the count: the first KeepCount lines, never fewer than reach the last
    line that shows something (the file's last one too), never an earlier run's reset line,
    never so many empty lines after the last that shows that a second run would cut one;
    the reset line, and the trailer with its text size, and line count where it counted
    the file's lines."""
    all_lines = lines(data)
    is_empty = [l.strip(b" \t") == b"" for l, _ in all_lines]
    empty = sum(is_empty[:-1])
    showing = [i + 1 for i, (l, _) in enumerate(all_lines) if shows(l)]
    last = showing[-1] if showing else 0
    art = len(all_lines) - (1 if all_lines and all_lines[-1] == (RESET[:-2], True) else 0)
    keep = min(max(len(all_lines) - empty, last), art)
    if keep > last:
        before = sum(is_empty[:last])
        after = [i + 1 for i in range(last, len(all_lines)) if is_empty[i]]
        limit = last if before >= 2 else (after[0] - 1 if after else keep) if before == 1 else \
            (after[1] - 1 if len(after) > 1 else keep)
        keep = max(last, min(keep, limit))
    text = b"".join(l + b"\r\n" for l, _ in all_lines[:keep]) + RESET
    t = trailer(data)
    if t is None:
        return text, empty
    t = bytearray(t)
    r = len(t) - 128
    t[r + 90:r + 94] = struct.pack("<I", len(text))
    lines_before = struct.unpack("<H", t[r + 98:r + 100])[0]
    margin = lines_before - len(all_lines)
    if t[r + 94] == 1 and t[r + 95] in (0, 1, 2, 4, 5, 8) and margin in (0, 1):
        t[r + 98:r + 100] = struct.pack("<H", min(keep, len(all_lines)) + 1 + margin)
    return text + bytes(t), empty


def files(folder):
    return {n: open(os.path.join(folder, n), "rb").read() for n in sorted(os.listdir(folder))}


def trim_real_art(work, name, rows):
    folder = os.path.join(work, "%s-%d" % (name, rows))
    os.mkdir(folder)
    # Typed in capitals, as the usage line shows, whatever the file's own letters.
    shutil.copyfile(os.path.join(ART, name), os.path.join(folder, name))
    original = open(os.path.join(folder, name), "rb").read()
    result, empty = expected(original)
    shown = finish(start(folder, name.upper(), rows))
    check("DONE-0" in shown, "%s: exit status 0" % name)
    check(files(folder) == {"BACKUP.ANS": original, name: result},
          "%s: result, backup and nothing else: %s" % (name, sorted(os.listdir(folder))))
    check("- Artist   : VELDRA:\nDONE-0" in shown, "%s: the credits end the run" % name)
    # "Editing ANSi" goes on where the art left the cursor, so not always at a row's start.
    after = shown[shown.find("Editing ANSi"):]
    check(re.search(r"^Editing ANSi\n %d *\nNow look at the finished release\.\n" % empty, after) is not None,
          "%s: count %d after 'Editing ANSi': %r" % (name, empty, after[:60]))


def main():
    if not shutil.which("tmux"):
        print("tmux missing: skipped")
        return 77
    if not os.path.isdir(ART):
        print("no shared art: skipped")
        return 77
    work = tempfile.mkdtemp(prefix="zaptail-e2e.")
    try:
        # Counts that reach into the art, SAUCE trailers (bs-alove's line count follows the
        # file's), converted art.
        for name, rows in (("LO-LES4.ANS", 25), ("cl!-al05.ans", 25), ("fil-ping.ans", 24), ("SVX-GAME.VII.ans", 24),
                           ("bs-alove.ans", 25), ("cbn-ansilove.ans", 25), ("alpha-king-moebius-masked.ans", 25)):
            if os.path.exists(os.path.join(ART, name)):
                trim_real_art(work, name, rows)

        # A key in the first pause: both pauses end at once, the key waits for the shell.
        folder = os.path.join(work, "key")
        os.mkdir(folder)
        shutil.copyfile(os.path.join(ART, "MB4K.ans"), os.path.join(folder, "MB4K.ans"))
        pane = start(folder, "MB4K.ans", after="; read -r -t 5 -n 1 k; echo KEY=$k")
        pane.wait_for("This is your current ANSi:", 20)
        began = time.monotonic()
        pane.keys("q")
        shown = finish(pane, "KEY=")
        check(time.monotonic() - began < 1.5, "a key ends both pauses")
        check("KEY=q" in shown, "the key reaches the shell: %r" % shown[-60:])

        # Run again in the same folder: BACKUP.ANS is there, so nothing may change.
        before = files(folder)
        pane = start(folder, "MB4K.ans")
        dismiss_report(pane)
        shown = finish(pane)
        check("File already exists in module ZAPTAIL at backup" in shown and "DONE-1" in shown,
              "a second run is refused: %r" % shown[-200:])
        check(files(folder) == before, "a refused run changes nothing")

        # A TEMPFILE.DAT of the user's: refused before anything is made.
        folder = os.path.join(work, "tempfile")
        os.mkdir(folder)
        shutil.copyfile(os.path.join(ART, "MB4K.ans"), os.path.join(folder, "MB4K.ans"))
        with open(os.path.join(folder, "TEMPFILE.DAT"), "wb") as f:
            f.write(b"the user's own notes\r\n")
        before = files(folder)
        pane = start(folder, "MB4K.ans")
        dismiss_report(pane)
        shown = finish(pane)
        check("TEMPFILE.DAT is in the way: move it away, then run ZAPTAIL again.\n"
              "File already exists in module ZAPTAIL at counting pass" in shown,
              "a user's TEMPFILE.DAT is named and refused: %r" % shown[-200:])
        check(files(folder) == before, "the user's TEMPFILE.DAT is kept and nothing is made")

        vanishing_reader(work)
        full_disk(work)
    finally:
        subprocess.run(["umount", os.path.join(work, "full")], capture_output=True)
        shutil.rmtree(work, ignore_errors=True)
    return summary()


def vanishing_reader(work):
    """zaptail NAME | head -1: the reader goes away at once, the run still ends as it should."""
    folder = os.path.join(work, "head")
    os.mkdir(folder)
    name = "LO-LES4.ANS"
    shutil.copyfile(os.path.join(ART, name), os.path.join(folder, name))
    original = open(os.path.join(folder, name), "rb").read()
    run = subprocess.Popen([ZAPTAIL, name], cwd=folder, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE)
    run.stdout.readline()
    run.stdout.close()
    check(run.wait(timeout=20) == 0, "exit status 0 when the reader goes away")
    check(files(folder) == {"BACKUP.ANS": original, name: expected(original)[0]},
          "the run ends as it should unseen: %s" % sorted(os.listdir(folder)))


def full_disk(work):
    """A tmpfs with room for the file but not for its copy."""
    folder = os.path.join(work, "full")
    os.mkdir(folder)
    if os.geteuid() != 0 or subprocess.run(["mount", "-t", "tmpfs", "-o", "size=160k", "tmpfs", folder],
                                           capture_output=True).returncode != 0:
        print("no tmpfs to fill (not root, or mounting refused): full disk case skipped")
        return
    name = "20fobmain.ans"
    shutil.copyfile(os.path.join(ART, name), os.path.join(folder, name))
    original = open(os.path.join(folder, name), "rb").read()
    pane = start(folder, name)
    dismiss_report(pane)
    shown = finish(pane)
    check("Disk full in module ZAPTAIL at first copy" in shown and "DONE-1" in shown,
          "a full disk shows Disk full: %r" % shown[-200:])
    check("zaptail: TEMPFILE.DAT: No space left on device; %s is as it was" % name in shown.replace("\n", ""),
          "stderr names what failed and where the file is: %r" % shown[-300:])
    check(files(folder) == {name: original}, "the file stays as it was, nothing else: %s" % sorted(os.listdir(folder)))
    print("full disk on a tmpfs: checked")


if __name__ == "__main__":
    sys.exit(main())
