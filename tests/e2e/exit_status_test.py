#!/usr/bin/env python3
"""The exit status of every program, as a script that runs it sees it: 0 for a job done or
a run ended as the user chose, non-zero for a fatal report, a refusal, a missing or bad
file and a usage error; errors of the command-line side on stderr, naming the file. Each
status is one that the program's manual page lists. Each program runs in a scratch folder
with its keys on standard input.
  exit_status_test.py BIN_DIR SOURCE_DIR"""
import os
import shutil
import subprocess
import sys
import tempfile

BIN, SOURCE = sys.argv[1], sys.argv[2]
EXAMPLES = os.path.join(SOURCE, "examples")
ART = b"\x1b[1;31mART\r\n\r\n\r\n"


def pack(d):
    shutil.copy(os.path.join(EXAMPLES, "VELDRA.PAC"), d)


def logo(d):
    for f in ("VELDRA.ANS", "MYART.ANS"):
        shutil.copy(os.path.join(EXAMPLES, "joinform", f), d)


def write(name, data=ART):
    return lambda d: open(os.path.join(d, name), "wb").write(data)


def folder(name):
    return lambda d: os.mkdir(os.path.join(d, name))


def fifo(name):
    return lambda d: os.mkfifo(os.path.join(d, name))


def both(*steps):
    return lambda d: [s(d) for s in steps]


def nothing(d):
    pass


# (what, program, arguments, set-up, keys, status, stdout must stay empty, text on stderr)
CASES = [
    ("zaptail trims", "zaptail", ["KOOL.ANS"], write("KOOL.ANS"), b"", 0, False, None),
    ("zaptail without a name", "zaptail", [], nothing, b"", 2, False, None),
    ("zaptail on a missing file", "zaptail", ["NOSUCH.ANS"], nothing, b"", 1, False,
     "zaptail: NOSUCH.ANS: No such file or directory"),
    ("zaptail on a folder", "zaptail", ["ART"], folder("ART"), b"", 1, False, "zaptail: ART: is a folder, not a file"),
    ("zaptail refuses over a backup", "zaptail", ["KOOL.ANS"],
     both(write("KOOL.ANS"), write("BACKUP.ANS")), b"", 1, False, "zaptail: BACKUP.ANS: File exists"),

    ("anstype shows", "anstype", ["KOOL.ANS"], write("KOOL.ANS"), b"", 0, False, None),
    ("anstype on a missing file", "anstype", ["NOSUCH.ANS"], nothing, b"", 1, True,
     "anstype: NOSUCH.ANS: No such file or directory"),
    ("anstype on a FIFO", "anstype", ["PIPE"], fifo("PIPE"), b"", 1, True, "anstype: PIPE: is a FIFO, not a file"),
    ("anstype on a folder", "anstype", ["ART"], folder("ART"), b"", 1, True, "anstype: ART: is a folder, not a file"),
    ("anstype on a device", "anstype", ["/dev/null"], nothing, b"", 1, True, "anstype: /dev/null: is a device"),
    ("anstype shows the rest", "anstype", ["NOSUCH.ANS", "KOOL.ANS"], write("KOOL.ANS"), b"", 1, False,
     "anstype: NOSUCH.ANS:"),
    ("anstype without a file", "anstype", ["--dos"], nothing, b"", 2, True, "usage: anstype"),
    ("anstype on an unknown option", "anstype", ["--bogus", "KOOL.ANS"], write("KOOL.ANS"), b"", 2, True,
     "anstype: unknown option --bogus"),
    ("anstype on contradicting options", "anstype", ["--dos", "--unix", "KOOL.ANS"], write("KOOL.ANS"), b"",
     2, True, "anstype: --dos and --unix cannot be given together"),
    ("anstype after --", "anstype", ["--", "--bogus"], write("--bogus"), b"", 0, False, None),
    ("anstype draws a picture", "anstype", ["--png", "KOOL.ANS"], write("KOOL.ANS"), b"", 0, False, None),
    ("anstype's picture cannot be written", "anstype", ["--png", "-o", "NODIR/K.PNG", "KOOL.ANS"], write("KOOL.ANS"),
     b"", 1, True, "anstype: NODIR/K.PNG: No such file or directory"),
    ("anstype's picture of two files under one name", "anstype", ["--png", "-o", "K.PNG", "KOOL.ANS", "KOOL.ANS"],
     write("KOOL.ANS"), b"", 2, True, "anstype: -o names the output of one file, not of 2"),
    ("anstype paces", "anstype", ["--baud", "115200", "KOOL.ANS"], write("KOOL.ANS"), b"", 0, False, None),
    ("anstype at a rate that is none", "anstype", ["--baud=2401", "KOOL.ANS"], write("KOOL.ANS"), b"", 2, True,
     "anstype: option --baud: \"2401\" is not one of the rates 300, 600, 1200, 2400,"),
    ("anstype paced, ended by Ctrl+C", "anstype", ["--baud", "300", "KOOL.ANS"], write("KOOL.ANS"), b"\x03", 130,
     False, None),

    # A name it did not make shows its control codes as escapes; none reaches the terminal.
    ("anstype names a hostile file safely", "anstype", [os.fsdecode(b"\x1b]0;pwn\x07\x9b2J.ANS")], nothing, b"",
     1, True, "anstype: \\033]0;pwn\\a\\2332J.ANS: not a file name DOS could open"),
    ("anstype names a hostile option safely", "anstype", ["--\x1b[2J"], nothing, b"", 2, True,
     "anstype: unknown option --\\033[2J"),

    ("packmake makes a pack", "packmake", ["#27:MAIN.ANS"], write("MAIN.ANS"), b"", 0, False, None),
    ("packmake on a missing file", "packmake", ["1:NOSUCH.ANS"], nothing, b"", 1, True,
     "packmake: NOSUCH.ANS: No such file or directory"),
    ("packmake on a folder", "packmake", ["1:ART"], folder("ART"), b"", 1, True,
     "packmake: ART: is a folder, not a file"),
    ("packmake without entries", "packmake", [], nothing, b"", 2, True, "usage: packmake"),
    ("packmake with a FIFO for its header", "packmake", ["-T", "PIPE", "1:MAIN.ANS"],
     both(write("MAIN.ANS"), fifo("PIPE")), b"", 1, True, "packmake: PIPE: is a FIFO, not a file"),
    ("packmake, two entries of one name", "packmake", ["1:MAIN.ANS", "2:ART/main.ans"],
     both(write("MAIN.ANS"), folder("ART"), write("ART/main.ans")), b"", 1, True,
     "packmake: MAIN.ANS and ART/main.ans would both decompile to MAIN.ANS"),
    ("packmake names a hostile file safely", "packmake", ["1:\x1b[31mNO.ANS"], nothing, b"", 1, True,
     "packmake: the name \"\\033[31mNO\" of \\033[31mNO.ANS holds a character other than printable ASCII"),

    ("packview left by Esc", "packview", [], pack, b"\r\x1b", 0, False, None),
    ("packview after a wrong password", "packview", ["/decompile"], pack, b"wrong\r\r\x1b", 0, False, None),
    ("packview decompiles", "packview", ["-DECOMPILE"], pack, b"GlyPhs\r", 0, False, None),
    ("packview without its pack", "packview", [], nothing, b"\r", 1, False, None),
    ("packview with a folder for its pack", "packview", [], folder("VELDRA.PAC"), b"\r", 1, False, None),

    ("joinform answered no", "joinform", [], logo, b"n\r", 0, False, None),
    ("joinform refuses a TEMP there", "joinform", [], both(logo, folder("TEMP")), b"", 1, False, None),
    ("joinform after *Break*", "joinform", [], logo, b"y\x03", 130, False, None),

    ("ansidoor left by -", "ansidoor", [], write("KOOL.ANS"), b"\r-", 0, False, None),
    ("ansidoor on an unknown option", "ansidoor", ["--bogus"], nothing, b"", 2, True,
     "ansidoor: unknown option --bogus"),
    ("ansidoor with a missing drop file", "ansidoor", ["DOOR32.SYS"], nothing, b"", 1, True,
     "ansidoor: drop file DOOR32.SYS: No such file or directory"),
    ("ansidoor with a bad drop file", "ansidoor", ["DOOR32.SYS"], write("DOOR32.SYS", b"2\r\nseven\r\n"),
     b"", 1, True, "ansidoor: drop file DOOR32.SYS: ends after line 2"),
    ("ansidoor with a FIFO for a drop file", "ansidoor", ["DOOR.SYS"], fifo("DOOR.SYS"), b"", 1, True,
     "ansidoor: drop file DOOR.SYS: is a FIFO, not a file"),
    ("ansidoor with a drop file of another name", "ansidoor", ["CALLER.TXT"], write("CALLER.TXT"), b"", 1, True,
     "ansidoor: drop file CALLER.TXT: not a name the door reads"),
    # Standard output is a pipe here: telnet into it would wait out the inactivity limit.
    ("ansidoor with a DOOR32.SYS naming a pipe", "ansidoor", ["DOOR32.SYS"],
     write("DOOR32.SYS", b"2\r\n1\r\n38400\r\nB\r\n1\r\nAnn\r\nann\r\n10\r\n30\r\n1\r\n1\r\n"), b"", 1, True,
     "ansidoor: drop file DOOR32.SYS: line 2 (comm handle): descriptor 1 is a pipe, not a socket"),
    ("ansidoor with a bad port", "ansidoor", ["DOOR32.SYS", "99999"], nothing, b"", 2, True, "is not a port number"),
    ("ansidoor with too many words", "ansidoor", ["A", "1", "B"], nothing, b"", 2, True, "usage: ansidoor"),
    ("ansidoor with a bad field of a DORINFO1.DEF", "ansidoor", ["--utf8", "dorinfo1.def"],
     write("dorinfo1.def", b"B\r\nS\r\nO\r\nCOM1\r\nfast\r\n0\r\nA\r\nC\r\nT\r\n1\r\n1\r\n9\r\n-1\r\n"), b"", 1, True,
     "ansidoor: drop file dorinfo1.def: line 5 (speed): \"fast\" does not begin with a speed"),
    ("ansidoor names a hostile drop file safely", "ansidoor", [os.fsdecode(b"\x1b[2J\xc2\x9bDOOR32.SYS")], nothing,
     b"", 1, True, "ansidoor: drop file \\033[2J\\302\\233DOOR32.SYS:"),
    ("ansidoor --utf8 with no drop file", "ansidoor", ["--utf8"], nothing, b"", 2, True, "usage: ansidoor"),
    ("ansidoor paced, left by -", "ansidoor", ["--baud", "9600"], write("KOOL.ANS"), b"\r-", 0, False, None),
    ("ansidoor at a rate that is none", "ansidoor", ["--baud", "2401"], nothing, b"", 2, True,
     "ansidoor: --baud takes one of the rates 300, 600,"),

    ("exampledoor without a port", "exampledoor", [], nothing, b"", 2, True, "usage: exampledoor"),
    ("exampledoor with a missing drop file", "exampledoor", ["-d", "DOOR32.SYS"], nothing, b"", 1, True,
     "exampledoor: drop file DOOR32.SYS: No such file or directory"),
]


def control_code(data):
    """Whether the bytes hold a control code but the line end: below 0x20, 0x7F, or C1
    (0x80-0x9F as a byte alone or as a UTF-8 code point)."""
    for ch in data.decode("utf-8", "surrogateescape"):
        c = ord(ch)
        if (c < 0x20 and ch != "\n") or 0x7F <= c <= 0x9F or 0xDC80 <= c <= 0xDC9F:
            return True
    return False


def documented_statuses(program):
    """The codes listed in the EXIT STATUS section of the program's page, None without one."""
    path = os.path.join(SOURCE, "man", program + ".1")
    if not os.path.exists(path):
        return None
    section = open(path).read().split(".SH EXIT STATUS\n", 1)[1].split("\n.SH ", 1)[0]
    lines = section.splitlines()
    return {int(lines[i + 1][3:]) for i, l in enumerate(lines[:-1]) if l == ".TP" and lines[i + 1][3:].isdigit()}


def main():
    failures = 0
    for what, program, args, setup, keys, status, quiet, error in CASES:
        work = tempfile.mkdtemp(prefix="exit-status.")
        try:
            setup(work)
            env = dict(os.environ, TERM="dumb")
            env.pop("PACKVIEW_PASSWORD", None)
            run = subprocess.run([os.path.join(BIN, program)] + args, cwd=work, input=keys,
                                 capture_output=True, timeout=30, env=env)
        finally:
            shutil.rmtree(work, ignore_errors=True)
        err = run.stderr.decode("utf-8", "replace")
        problems = []
        if run.returncode != status:
            problems.append("status %d, not %d" % (run.returncode, status))
        if quiet and run.stdout:
            problems.append("stdout %r" % run.stdout[:80])
        if error is not None and error not in err:
            problems.append("stderr %r lacks %r" % (err[:200], error))
        if error is None and err:
            problems.append("stderr %r" % err[:200])
        if control_code(run.stderr):
            problems.append("a control code on stderr: %r" % run.stderr[:200])
        documented = documented_statuses(program)
        if documented is not None and status not in documented:
            problems.append("status %d is not in the EXIT STATUS table of %s.1" % (status, program))
        print("%s %s" % ("ok  " if not problems else "FAIL", what) + "".join("\n     " + p for p in problems))
        failures += bool(problems)
    print("%d passed, %d failed" % (len(CASES) - failures, failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
