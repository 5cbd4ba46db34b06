#!/usr/bin/env python3
"""joinform ended by SIGINT, SIGTERM or SIGHUP while it copies the sample into TEMP and
while it writes the archive, as a kill or a hang-up ends it: nothing of its own is left
(no TEMP, no half-written archive beside the older one), the older archive is as it was,
and the program ends as the signal ends it. The answers come down a pipe.

    joinform_signals_test.py JOINFORM
"""
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import zipfile

JOINFORM = os.path.abspath(sys.argv[1])
ANSWERS = b"y\rJo\rDoe\r\r\r\r\r\r\r\r\rq\r\r\r\r\r..\\MYART.ANS\rAPP\r"
SAMPLE_BYTES = 32 << 20  # random, so that copying and packing it take a while
failures = []


def check(cond, what):
    if not cond:
        failures.append(what)
        print("FAIL:", what)


def names(folder):
    try:
        return os.listdir(folder)
    except FileNotFoundError:
        return []


def copying(work):
    """The copy has begun: TEMP holds more than the application."""
    return any(n != "VELDRA.APP" for n in names(os.path.join(work, "TEMP")))


def archiving(work):
    """The archiver's temporary file is there beside the archive."""
    return any(n.startswith("APP.ZIP.") for n in names(work))


def run(sig, when, step, sample):
    what = "%s while %s: " % (signal.Signals(sig).name, when)
    work = tempfile.mkdtemp(prefix="joinform-signal-")
    try:
        with open(os.path.join(work, "VELDRA.ANS"), "wb") as f:
            f.write(b"LOGO\r\n")
        shutil.copy(sample, os.path.join(work, "MYART.ANS"))
        with zipfile.ZipFile(os.path.join(work, "APP.ZIP"), "w") as z:
            z.writestr("OLD.TXT", "the older application")
        with open(os.path.join(work, "APP.ZIP"), "rb") as f:
            old = f.read()
        p = subprocess.Popen([JOINFORM], cwd=work, stdin=subprocess.PIPE, stdout=subprocess.DEVNULL,
                             stderr=subprocess.DEVNULL)
        p.stdin.write(ANSWERS)
        p.stdin.flush()
        seen = False
        end = time.monotonic() + 30
        while not seen and p.poll() is None and time.monotonic() < end:
            seen = step(work)
            if not seen:
                time.sleep(0.0005)
        if seen:
            p.send_signal(sig)
        p.stdin.close()
        p.wait(timeout=60)
        check(seen, what + "the step was never seen (exit %r)" % p.returncode)
        if not seen:
            return
        check(p.returncode == -sig, what + "ended by the signal, got %r" % p.returncode)
        left = sorted(os.listdir(work))
        check(left == ["APP.ZIP", "MYART.ANS", "VELDRA.ANS"], what + "nothing of its own left: %r" % left)
        with open(os.path.join(work, "APP.ZIP"), "rb") as f:
            check(f.read() == old, what + "the older archive as it was")
    finally:
        shutil.rmtree(work, ignore_errors=True)


def main():
    if not os.access(JOINFORM, os.X_OK):
        print("no joinform at %s; skipped" % JOINFORM)
        return 77
    scratch = tempfile.mkdtemp(prefix="joinform-sample-")
    try:
        sample = os.path.join(scratch, "MYART.ANS")
        with open(sample, "wb") as f:
            f.write(os.urandom(SAMPLE_BYTES))
        for when, step in (("the sample is copied", copying), ("the archive is written", archiving)):
            for sig in (signal.SIGINT, signal.SIGTERM, signal.SIGHUP):
                run(sig, when, step, sample)
    finally:
        shutil.rmtree(scratch, ignore_errors=True)
    print("%d failure(s)" % len(failures) if failures else "all checks passed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
