#!/usr/bin/env python3
"""Names from the file system as a terminal shows them: anstype --info and the errors of
anstype and packmake print a file name holding ESC, BEL and a C1 control as visible
escapes, so nothing rings, clears the pane or retitles it.
  names_tmux_test.py BIN_DIR"""
import os
import shutil
import sys
import tempfile

from tmux_kit import Pane, check, summary  # noqa: E402

BIN = os.path.abspath(sys.argv[1])
# A title change, a bell, a screen clear (CSI as a C1 byte) and red.
HOSTILE = b"\x1b]2;owned\x07\xc2\x9b2J\x1b[31mART.ANS"
SHOWN = "\\033]2;owned\\a\\302\\2332J\\033[31mART.ANS"


def main():
    if not shutil.which("tmux"):
        print("SKIP: tmux missing")
        return 77
    work = tempfile.mkdtemp(prefix="names-e2e-")
    try:
        with open(os.path.join(work.encode(), HOSTILE), "wb") as f:
            f.write(b"\x1b[1;33mART\r\n")
        # The shell hands the programs the name by a glob, as a user's shell would.
        for what, command, wanted in [
                ("anstype --info", 'anstype --info *ART.ANS', SHOWN),
                ("anstype on it missing", 'anstype "NO$(echo *ART.ANS)"', "anstype: NO" + SHOWN),
                ("packmake on it", 'packmake "1:$(echo *ART.ANS)"', '"' + SHOWN[:-4] + '"')]:
            with open(os.path.join(work, "run.sh"), "w") as f:
                f.write("PATH=%s:$PATH\n%s\necho DONE\n" % (BIN, command))
            with Pane("names", "sh run.sh; sleep 30", work) as t:
                t("set-option", "-g", "set-titles", "on")
                screen = t.wait_for("DONE", 15)
                check(wanted in screen, "%s: the pane shows %r, not %r" % (what, screen, wanted))
                check("owned" not in t("display-message", "-p", "#{pane_title}"), "%s: the title changed" % what)
                check(not t.bell_rang(), "%s: the bell rang" % what)
                check(screen.splitlines()[0].strip() != "", "%s: the pane was cleared" % what)
    finally:
        shutil.rmtree(work, ignore_errors=True)
    return summary()


if __name__ == "__main__":
    sys.exit(main())
