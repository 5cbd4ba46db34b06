#!/usr/bin/env python3
"""packview /decompile in tmux under a file-size limit, as a user with a small quota meets
it: the entry that does not fit ends the run with "Out of Room" on its progress line and
exit code 1, the file stays as far as it got, no temporary file is left, and the
terminal's modes are as they were (stty -a before and after).

    decompile_tmux_test.py PACKVIEW
"""
import os
import shutil
import sys
import tempfile

from tmux_kit import Pane, check, plain_pack, quote, read_when_there, summary, written_whole  # noqa: E402

PACKVIEW = os.path.abspath(sys.argv[1])


def main():
    if not shutil.which("tmux"):
        print("tmux is not installed; skipped")
        return 77
    work = tempfile.mkdtemp(prefix="packview-decompile-e2e-")
    big = bytes((i * 7) % 251 for i in range(200000))
    with open(os.path.join(work, "VELDRA.PAC"), "wb") as f:
        f.write(plain_pack([("SMALL", b"fits"), ("BIG", big)]))
    # The limit binds packview alone; the shell around it writes the modes and the code.
    script = "stty -a >before; (ulimit -f 20; exec %s /decompile); %s; %s; sleep 60" % (
        quote(PACKVIEW), written_whole("echo $?", "code"), written_whole("stty -a", "after"))
    try:
        with Pane("packview-decompile", "env -u PACKVIEW_PASSWORD TERM=xterm-256color sh -c %s" % quote(script),
                  work) as t:
            t.wait_for("Push Enter")
            t.keys("GlyPhs", "Enter")
            code = read_when_there(os.path.join(work, "code"))
            screen = t.text()
        check(code is not None and code.strip() == "1", "exit code 1, got %r" % code)
        check("Writting SMALL ... Done." in screen, "the entry that fits is done:\n" + screen)
        check("Writting BIG ... Out of Room" in screen, "Out of Room on the progress line:\n" + screen)
        before, after = read_when_there(os.path.join(work, "before")), read_when_there(os.path.join(work, "after"))
        check(before is not None and after == before, "stty -a as it was:\n%s\n%s" % (before, after))
        names = sorted(os.listdir(work))
        check(names == ["BIG.ANS", "SMALL.ANS", "VELDRA.PAC", "after", "before", "code"],
              "no temporary file left: %s" % names)
        with open(os.path.join(work, "BIG.ANS"), "rb") as f:
            cut = f.read()
        check(0 < len(cut) < len(big) and big.startswith(cut), "BIG.ANS as far as it got (%d bytes)" % len(cut))
    except AssertionError as e:
        check(False, str(e))
    finally:
        shutil.rmtree(work, ignore_errors=True)
    return summary()


if __name__ == "__main__":
    sys.exit(main())
