#!/usr/bin/env python3
"""Programs ended by SIGINT, SIGTERM or SIGHUP in the middle of a long write, as a kill or a
hang-up ends them, their keys coming down a pipe: joinform while it copies the sample into
TEMP and while it writes the archive, packview /decompile while it writes a screen. Each
time nothing of the program's own is left (no TEMP, no half-written file), the user's
files are as they were (an older archive, the screens written before), and the program
ends as the signal ends it.

    signals_test.py BIN
"""
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import zipfile

from tmux_kit import check, summary

BIN = os.path.abspath(sys.argv[1])
BIG = 32 << 20  # random bytes, so that copying, packing or writing them takes a while


def names(folder):
    try:
        return os.listdir(folder)
    except FileNotFoundError:
        return []


def read(path):
    with open(path, "rb") as f:
        return f.read()


def write(path, data):
    with open(path, "wb") as f:
        f.write(data)


def joinform_folder(work, big):
    """The logo, the sample and an older archive of the name to be typed."""
    write(os.path.join(work, "VELDRA.ANS"), b"LOGO\r\n")
    shutil.copy(big, os.path.join(work, "MYART.ANS"))
    with zipfile.ZipFile(os.path.join(work, "APP.ZIP"), "w") as z:
        z.writestr("OLD.TXT", "the older application")


def packview_folder(work, big):
    """A pack of a small screen and a big one, made by packmake."""
    write(os.path.join(work, "SMALL.ANS"), b"small\r\n")
    shutil.copy(big, os.path.join(work, "BIG.ANS"))
    made = subprocess.run([os.path.join(BIN, "packmake"), "q:SMALL.ANS", "b:BIG.ANS"], cwd=work,
                          capture_output=True)
    check(made.returncode == 0, "packmake: %r" % made.stderr)
    os.remove(os.path.join(work, "SMALL.ANS"))
    os.remove(os.path.join(work, "BIG.ANS"))


JOINFORM_KEYS = b"y\rJo\rDoe\r\r\r\r\r\r\r\r\rq\r\r\r\r\r..\\MYART.ANS\rAPP\r"
# (what, program and its words, keys, the folder, the moment, what stays afterwards)
CASES = [
    ("joinform while the sample is copied", ["joinform"], JOINFORM_KEYS, joinform_folder,
     lambda w: any(n != "VELDRA.APP" for n in names(os.path.join(w, "TEMP"))),
     ["APP.ZIP", "MYART.ANS", "VELDRA.ANS"]),
    ("joinform while the archive is written", ["joinform"], JOINFORM_KEYS, joinform_folder,
     lambda w: any(n.startswith("APP.ZIP.") for n in names(w)),
     ["APP.ZIP", "MYART.ANS", "VELDRA.ANS"]),
    ("packview /decompile while a screen is written", ["packview", "/decompile"], b"GlyPhs\r", packview_folder,
     lambda w: any(n.startswith(".BIG.ANS") for n in names(w)),
     ["SMALL.ANS", "VELDRA.PAC"]),
]


def run(what, sig, command, keys, make, moment, stays, big):
    what = "%s, %s: " % (what, signal.Signals(sig).name)
    work = tempfile.mkdtemp(prefix="signals-e2e-")
    try:
        make(work, big)
        before = {n: read(os.path.join(work, n)) for n in names(work)}
        p = subprocess.Popen([os.path.join(BIN, command[0])] + command[1:], cwd=work, stdin=subprocess.PIPE,
                             stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        p.stdin.write(keys)
        p.stdin.flush()
        seen = False
        end = time.monotonic() + 30
        while not seen and p.poll() is None and time.monotonic() < end:
            seen = moment(work)
            if not seen:
                time.sleep(0.0005)
        if seen:
            p.send_signal(sig)
        p.stdin.close()
        p.wait(timeout=60)
        if not seen:
            return "the moment never came (exit %r)" % p.returncode
        check(p.returncode == -sig, what + "ended by the signal, got %r" % p.returncode)
        left = sorted(names(work))
        check(left == stays, what + "what is left: %r" % left)
        for n, data in before.items():
            check(n in left and read(os.path.join(work, n)) == data, what + n + " as it was")
        return None
    finally:
        shutil.rmtree(work, ignore_errors=True)


def main():
    for program in ("joinform", "packview", "packmake"):
        if not os.access(os.path.join(BIN, program), os.X_OK):
            print("no %s in %s; skipped" % (program, BIN))
            return 77
    scratch = tempfile.mkdtemp(prefix="signals-big-")
    try:
        big = os.path.join(scratch, "BIG")
        write(big, os.urandom(BIG))
        for what, command, keys, make, moment, stays in CASES:
            for sig in (signal.SIGINT, signal.SIGTERM, signal.SIGHUP):
                # On a busy machine the write may end before the moment is seen: try again.
                for _ in range(3):
                    missed = run(what, sig, command, keys, make, moment, stays, big)
                    if not missed:
                        break
                check(not missed, "%s, %s: %s" % (what, signal.Signals(sig).name, missed))
    finally:
        shutil.rmtree(scratch, ignore_errors=True)
    return summary()


if __name__ == "__main__":
    sys.exit(main())
