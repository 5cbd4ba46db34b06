#!/usr/bin/env python3
"""The host terminal in a real terminal: runs the probe inside tmux, checks the glyphs and
colours tmux shows, that keys arrive as PC codes, and that the terminal is left as found
(stty -a unchanged, the prompt on a fresh line below the output) after a normal end and
after SIGTERM."""
import os
import re
import shutil
import sys
import tempfile

# The shared pane helper, without leaving compiled files in the source tree.
sys.dont_write_bytecode = True
from tmux_kit import check, saved_modes, shell_pane, summary  # noqa: E402

PROBE = os.path.abspath(sys.argv[1])


def run_probe(env, finish):
    """Starts the probe in a fresh 80x25 pane; finish(pane, screen) ends it; returns what
    is left."""
    d = tempfile.mkdtemp(prefix="kit-e2e-")
    pane = shell_pane("platform", env, "", PROBE, d)
    try:
        screen = pane.wait_for("Press keys, q ends:")
        finish(pane, screen)
        final = pane.wait_for("DONE")
        check(saved_modes(d, "before") == saved_modes(d, "after"), "stty -a unchanged after the probe (%s)" % env)
        return final
    finally:
        pane.kill()
        shutil.rmtree(d, ignore_errors=True)


def glyphs_and_colours(pane, screen, mode):
    rows = screen.split("\n")
    check(rows[1].startswith("╔══╦══╗ ┌─┬─┐ █▓▒░▄▀▌▐■"), "box and block glyphs, row 2 (%s): %r" % (mode, rows[1]))
    check(rows[2].startswith("╚══╩══╝ └─┴─┘ ☺☻♥♦♣♠♫⌂ß°"), "box and control glyphs, row 3 (%s): %r" % (mode, rows[2]))
    rows = pane.cells()
    fgs = rows[3][:16]
    check([c[1] for c in fgs] == list(range(16)), "16 foregrounds (%s): %r" % (mode, fgs))
    bgs = rows[4][:13]
    check([c[2] for c in bgs[:8]] == list(range(8)), "8 backgrounds (%s): %r" % (mode, bgs))
    check(all(c[1] == 15 for c in bgs[:8]), "white on the backgrounds (%s)" % mode)
    check(all(c[3] and c[1] == 14 and c[2] == 0 for c in bgs[8:13]), "blink kept apart from the background (%s)" % mode)


def main():
    if shutil.which("tmux") is None:
        print("tmux is not installed")
        return 77

    for env, mode in (("COLORTERM=", "16 colours"), ("COLORTERM=truecolor", "24-bit")):
        def keys_then_quit(pane, screen):
            glyphs_and_colours(pane, screen, mode)
            pane.keys("Up", "F1", "F12", "Home", "C-c", "é", "x")
            typed = "Press keys, q ends: 0 72 0 59 0 134 0 71 3 130 120"
            pane.wait_for(typed)
            # Esc on its own, or the q after it would read as Alt+Q
            pane.keys("Escape")
            pane.wait_for(typed + " 27")
            pane.keys("q")
        final = run_probe(env, keys_then_quit)
        rows = final.split("\n")
        check(rows[5] == "Press keys, q ends: 0 72 0 59 0 134 0 71 3 130 120 27", "key codes (%s): %r" % (mode, rows[5]))
        check(rows[6] == "bye" and rows[7] == "EXIT=0", "prompt below the output (%s): %r" % (mode, rows[5:9]))
        check(rows[1].startswith("╔══"), "output stays on the screen after the end (%s)" % mode)

    def terminate(pane, screen):
        pid = re.search(r"pid (\d+)", screen).group(1)
        os.kill(int(pid), 15)
    final = run_probe("COLORTERM=", terminate)
    rows = final.split("\n")
    exit_row = next((i for i, r in enumerate(rows) if r.startswith("EXIT=")), None)
    # bash may say "Terminated" first, on the fresh line below the output
    check(exit_row in (6, 7) and rows[exit_row] == "EXIT=143" and rows[5] == "Press keys, q ends:",
          "SIGTERM: usual status, prompt below the output: %r" % rows[4:9])

    return summary()


if __name__ == "__main__":
    sys.exit(main())
