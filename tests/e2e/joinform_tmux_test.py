#!/usr/bin/env python3
"""joinform in a real terminal (tmux), as an applicant runs it: every answer typed, accented
letters included, each question and prompt where it belongs and in its colours; the
archive (its name and the sample's typed with accents) opens in unzip and in Python's
zipfile and holds VELDRA.APP byte for byte and the sample unchanged; TEMP is gone; exit
status 0. A character without a CP437 form rings the
bell and types nothing. Short runs beside it: " yes" makes nothing, a TEMP that is there
already loses nothing, and *Break*, SIGTERM or a hang-up at the last question leave no
TEMP behind."""
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import zipfile

# The shared pane helper, without leaving compiled files in the source tree.
sys.dont_write_bytecode = True
from tmux_kit import Pane, check, quote, summary, xterm  # noqa: E402

JOINFORM = os.path.abspath(sys.argv[1])
LOGO = os.path.join(sys.argv[2], "VELDRA.ANS")


def start(folder, rows=25):
    return Pane("joinform", xterm("%s; echo DONE-$?; sleep 30" % quote(JOINFORM)), folder, rows)


def answer(pane, text, then):
    """Types text and Enter, then waits for what comes next."""
    pane.type(text)
    pane.keys("Enter")
    return pane.wait_for(then, 20)


def colour_at(pane, row, col):
    """The PC foreground colour tmux shows at a 1-based row and column."""
    rows = pane.cells()
    return rows[row - 1][col - 1].fg if row <= len(rows) and col <= len(rows[row - 1]) else None


QUESTIONS = [
    ("ENTER YOUR FIRST NAME", "Renée"),
    ("ENTER YOUR LAST NAME", "Muñoz-Çelik"),
    ("ENTER YOUR ALiAS", "Zoë"),
    ("WHAT IS YOUR CURRENT ADDRESS", "1 Rue de l'Élysée"),
    ("WHAT PROVINCE DO YOU LIVE IN", "Québec"),
    ("WHAT IS YOUR VOICE NUMBER", "555-1234"),
    ("WHAT IS YOUR DATA NUMBER", "555-9876"),
    ("WHAT IS YOUR GENDER", "F"),
    ("ENTER YOUR CORRECT DATE OF BIRTH", "1970-01-01"),
    ("WHAT IS YOUR CURRENT AGE", "56"),
]
ABOUT = ["I draw ANSi with ░▒▓ blocks", "", "ça va, señor", "£5 says I get in", "the end"]
SAMPLE = bytes(range(256))


def full_run(work):
    os.mkdir(work)
    shutil.copy(LOGO, os.path.join(work, "VELDRA.ANS"))
    with open(os.path.join(work, "café.ans"), "wb") as f:
        f.write(SAMPLE)
    with start(work) as pane:
        pane.wait_for("[DO YOU HAVE AN ANSi FOR THE PACK]:")
        first_row = next(i for i, r in enumerate(pane.rows()) if r.startswith("[DO YOU")) + 1
        check(colour_at(pane, first_row, 1) == 15 and colour_at(pane, first_row, 2) == 4 and colour_at(pane, first_row, 34) == 15,
              "the opening question in white brackets around red text")
        check(colour_at(pane, first_row - 5, 1) == 1, "the welcome text in blue")
        answer(pane, "y", "[ENTER YOUR FIRST NAME]:")
        check(not pane.bell_rang(), "no bell before anything is refused")
        # A character without a CP437 form (the emoji) is refused with the bell.
        pane.type("Ren\U0001F600")
        pane.wait_for("[ENTER YOUR FIRST NAME]:Ren\n")
        time.sleep(0.3)
        check(pane.bell_rang(), "the emoji rings the bell")
        pane.keys("BSpace", "BSpace", "BSpace")
        for i, (question, typed) in enumerate(QUESTIONS):
            if i + 1 < len(QUESTIONS):
                shown = answer(pane, typed, "[%s]:" % QUESTIONS[i + 1][0]).split("\n")
                # Each question on the row below the one before, the answer as typed.
                check(shown[first_row + i] == "[%s]:%s" % (question, typed), "row %d: %r" % (first_row + i + 1, shown[first_row + i]))
            else:
                answer(pane, typed, "Select the ones which")
        # The menu: B and D chosen, then B unchosen, with bells for other keys.
        menu = pane.rows()
        check(menu[5:10] == ["[A] GiF DRAWiNG", "[B] ANSi DRAWiNG", "[C] MOD MAKiNG", "[D] SOFTWARE DESiGN",
                             "[Q] DONE"], "the menu list on rows 6 to 10")
        pane.keys("b", "D", "x", "Up", "B", "a")
        time.sleep(0.5)
        check([colour_at(pane, r, 2) for r in (6, 7, 8, 9)] == [9, 1, 1, 9], "A and D chosen show light blue")
        pane.keys("Q")
        pane.wait_for("Heres 5 lines where yah get to tell us")
        for i, line in enumerate(ABOUT):
            answer(pane, line, ">" if i + 1 < len(ABOUT) else "WHERE IS THE ANSi/Gif/Program/MOD YOU WISH TO INCLUDE?")
        shown = pane.rows()
        check(shown[8:13] == [">" + a for a in ABOUT], "the five lines as typed: %r" % shown[8:13])
        check(colour_at(pane, 9, 1) == 9 and colour_at(pane, 9, 2) == 1, "light blue > and blue text")
        answer(pane, "..\\café.ans", "WHAT WILL YOU CALL THE APPLICATION ZIP NAME?")
        answer(pane, "Renée", "DONE-")
        shown = pane.rows()
        check("Now Send Renée to any VELDrA Site, and We'll look over it!" in shown, "the closing message")
        check("DONE-0" in shown, "exit status 0")
        prompt = next(r for r in shown if r.startswith("WHERE IS"))
        check(prompt.index("..\\café.ans") == 55, "the sample's answer starts in column 56")

    # Names typed with accents are the host's names in UTF-8.
    check(sorted(os.listdir(work)) == ["Renée.ZIP", "VELDRA.ANS", "café.ans"],
          "the starting folder holds the archive and TEMP is gone: %r" % sorted(os.listdir(work)))
    archive = os.path.join(work, "Renée.ZIP")
    t = subprocess.run(["unzip", "-t", archive], capture_output=True, text=True)
    check(t.returncode == 0 and "No errors detected" in t.stdout, "unzip -t passes: " + t.stdout + t.stderr)
    with zipfile.ZipFile(archive) as z:
        check(sorted(z.namelist()) == ["VELDRA.APP", "café.ans"], "the archive's entries: %r" % z.namelist())
        check(z.read("café.ans") == SAMPLE, "the sample unchanged")
        app = z.read("VELDRA.APP")
    a = [typed for _, typed in QUESTIONS]
    expected = ("NAME    :%s %s\r\nALiAS   :%s\r\nADDRESS :%s\r\nPROViNCE:%s\r\nVOiCE   :%s\r\nDATA    :%s\r\n"
                "GENDER  :%s\r\nBORN ON :%s\r\nAGE     :%s\r\n\r\nS/HE WiLL BE iNTERRESTED iN CREATiNG:\r\n"
                "   Gif's\r\n   Programs\r\n\r\nS/HE WROTE ABOUT HERSELF:\r\n" % tuple(a)
                + "".join(">%s\r\n" % line for line in ABOUT)).encode("cp437")
    check(app == expected, "VELDRA.APP byte for byte:\n%r\n%r" % (app, expected))


def refusal_run(work):
    os.mkdir(work)
    shutil.copy(LOGO, os.path.join(work, "VELDRA.ANS"))
    with start(work, rows=24) as pane:
        pane.wait_for("[DO YOU HAVE AN ANSi FOR THE PACK]:")
        shown = answer(pane, " yes", "DONE-")
        check("Please Obtain one of your good ansi's, then re-run this\nProgram." in shown, "the two-line refusal")
        check("DONE-0" in shown, "the refusal ends with status 0")
    check(os.listdir(work) == ["VELDRA.ANS"], "the refusal makes nothing")


def temp_there_run(work):
    os.makedirs(os.path.join(work, "TEMP"))
    shutil.copy(LOGO, os.path.join(work, "VELDRA.ANS"))
    with open(os.path.join(work, "TEMP", "KEEP.TXT"), "w") as f:
        f.write("mine")
    with start(work) as pane:
        shown = pane.wait_for("DONE-")
        check("There is a TEMP here already." in shown, "a TEMP there already is named")
        check("DONE-1" in shown, "and the run ends with status 1")
    with open(os.path.join(work, "TEMP", "KEEP.TXT")) as f:
        check(f.read() == "mine", "nothing of the user's is deleted")
    check(os.listdir(os.path.join(work, "TEMP")) == ["KEEP.TXT"], "TEMP as it was")


def ended_at_last_question(work):
    """*Break*, SIGTERM, or the terminal going away at the archive's name: the TEMP the run
    made goes with what it put there, so that the next run can start."""
    for how in ("break", "SIGTERM", "hangup"):
        folder = os.path.join(work, how)
        os.makedirs(folder)
        shutil.copy(LOGO, os.path.join(folder, "VELDRA.ANS"))
        with start(folder) as pane:
            pane.wait_for("[DO YOU HAVE AN ANSi FOR THE PACK]:")
            for text in ["y"] + ["x"] * 10:
                pane.type(text)
                pane.keys("Enter")
            pane.wait_for("Select the ones which", 20)
            pane.keys("q")
            pane.wait_for("Heres 5 lines")
            for text in ["a"] * 5 + ["..\\VELDRA.ANS"]:
                pane.type(text)
                pane.keys("Enter")
            pane.wait_for("WHAT WILL YOU CALL THE APPLICATION ZIP NAME?", 20)
            check(os.path.isfile(os.path.join(folder, "TEMP", "VELDRA.APP")), "%s: VELDRA.APP in TEMP first" % how)
            if how == "break":
                pane.type("AP")
                pane.keys("C-c")
                shown = pane.wait_for("*Break*")
                check("ZIP NAME?           AP*Break*" in shown, "%s: *Break* after the typed text" % how)
                pane.wait_for("Hit any key to return to system")
                time.sleep(0.8)  # keys typed during the closing pause do not count
                pane.keys("x")
                shown = pane.wait_for("DONE-")
                check("DONE-130" in shown, "%s: exit status 130" % how)
            else:
                shell = int(pane("display", "-p", "-t", "pane", "#{pane_pid}"))
                with open("/proc/%d/task/%d/children" % (shell, shell)) as f:
                    child = int(f.read().split()[0])
                if how == "SIGTERM":
                    os.kill(child, signal.SIGTERM)
                    pane.wait_for("DONE-")
                else:
                    pane.kill()  # the terminal goes away: SIGHUP
                end = time.monotonic() + 10
                while os.path.exists("/proc/%d" % child) and time.monotonic() < end:
                    time.sleep(0.05)
        check(sorted(os.listdir(folder)) == ["VELDRA.ANS"], "%s: no TEMP left: %r" % (how, sorted(os.listdir(folder))))


def main():
    if not shutil.which("tmux") or not shutil.which("unzip"):
        print("tmux or unzip missing")
        return 77
    scratch = tempfile.mkdtemp(prefix="kit-joinform-e2e.")
    try:
        for run in (full_run, refusal_run, temp_there_run, ended_at_last_question):
            try:
                run(os.path.join(scratch, run.__name__))
            except AssertionError as e:
                check(False, "%s: %s" % (run.__name__, e))
    finally:
        shutil.rmtree(scratch, ignore_errors=True)
    return summary()


if __name__ == "__main__":
    sys.exit(main())
