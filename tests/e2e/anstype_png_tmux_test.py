#!/usr/bin/env python3
"""anstype --png against anstype in a real terminal (tmux), on the shared art: every cell of
the picture (glyph, foreground, background), every row of it, equals what the terminal holds
after the file was typed, its scrollback included. The terminal's cells are read with the
shared fidelity yardstick's parser, and each must be its glyph's dots (as --png draws the
glyph alone) in the terminal's colours, the background bright where the terminal shows it
so for art drawn with iCE colours.

Skips when tmux or the shared art is missing."""
import concurrent.futures
import os
import shutil
import subprocess
import sys
import tempfile
import time
import zlib

from tmux_kit import Pane, check, summary  # noqa: E402

ANSTYPE = os.path.abspath(sys.argv[1])
SHARED = os.environ.get("KIT_SHARED") or os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "shared")
ART = os.path.join(SHARED, "art")
FIDELITY = os.path.join(SHARED, "fidelity")
ROWS = 25
CELL_W, CELL_H = 8, 16


def read_png(path):
    """(width, height, rows of packed 4-bit palette indices) of a PNG anstype wrote."""
    data = open(path, "rb").read()
    assert data[:8] == b"\x89PNG\r\n\x1a\n", path
    at, idat, head = 8, b"", None
    while at < len(data):
        n = int.from_bytes(data[at:at + 4], "big")
        kind, body = data[at + 4:at + 8], data[at + 8:at + 8 + n]
        if kind == b"IHDR":
            head = body
        elif kind == b"IDAT":
            idat += body
        at += 12 + n
    width, height = int.from_bytes(head[0:4], "big"), int.from_bytes(head[4:8], "big")
    assert head[8] == 4 and head[9] == 3, "a 4-bit palette image"
    raw = zlib.decompress(idat)
    stride = (width + 1) // 2
    rows = []
    for y in range(height):
        line = raw[y * (stride + 1):(y + 1) * (stride + 1)]
        assert line[0] == 0, "rows written unfiltered"
        rows.append(line[1:])
    return width, height, rows


def block(rows, r, c):
    return b"".join(rows[r * CELL_H + y][c * CELL_W // 2:(c + 1) * CELL_W // 2] for y in range(CELL_H))


def picture(path, out, *args):
    got = subprocess.run([ANSTYPE, "--png", "--font-width", "8", "--no-aspect", *args, "-o", out, path],
                         capture_output=True, text=True, timeout=60)
    return got.returncode, got.stderr


def ice_of(path):
    info = subprocess.run([ANSTYPE, "--info", path], capture_output=True, text=True).stdout
    return "iCE colours: yes" in info


def captured(path, cols):
    """The pane's scrollback and screen once anstype has typed path."""
    command = "env TERM=xterm-256color COLORTERM= %s '%s'; sleep 30" % (ANSTYPE, path)
    with Pane("anstype-png", command, os.getcwd(), ROWS, cols) as p:
        end = time.monotonic() + 30
        while time.monotonic() < end and p("display-message", "-p", "-t", "pane", "#{pane_current_command}").strip() != "sleep":
            time.sleep(0.1)
        return p("capture-pane", "-p", "-e", "-N", "-t", "pane", "-S", "-", "-E", "-")


LEAD = {}


def terminal_rows(path, cols):
    """Every row the terminal holds once anstype has typed path, from the art's first: the
    rows that the presenter puts in the history before any art (an empty file shows them)
    are left out."""
    if cols not in LEAD:
        with tempfile.TemporaryDirectory() as d:
            open(os.path.join(d, "empty.ans"), "wb").close()
            LEAD[cols] = len(captured(os.path.join(d, "empty.ans"), cols).rstrip("\n").split("\n")) - ROWS
    text = captured(path, cols)
    lines = text.rstrip("\n").split("\n")
    grid, unmapped = cells.parse(text, len(lines), cols)
    return grid[LEAD[cols]:], unmapped


UNDRAWABLE = (7, 8, 10, 13, 26, 27)  # the console acts on these: no cell can hold them
GLYPHS = {}


def glyphs(work):
    """Each glyph's dots, 16 rows of 8 as a picture of the code in white on black draws them."""
    if not GLYPHS:
        codes = [c for c in range(256) if c not in UNDRAWABLE]
        sheet = os.path.join(work, "glyphs.ans")
        with open(sheet, "wb") as f:
            f.write(b"\x1b[1;37;40m" + bytes(codes))
        status, err = picture(sheet, os.path.join(work, "glyphs.png"), "--columns", "255")
        assert status == 0, err
        _, _, rows = read_png(os.path.join(work, "glyphs.png"))
        for i, code in enumerate(codes):
            b = block(rows, 0, i)
            GLYPHS[code] = [[(b[y * 4 + x // 2] >> (4 if x % 2 == 0 else 0)) & 15 == 15 for x in range(8)]
                            for y in range(CELL_H)]
    return GLYPHS


def expected(cell, ice):
    """The dots of a terminal's cell, as palette indices packed two to a byte."""
    fg = cell.fg
    bg = cell.bg + 8 if cell.blink and ice else cell.bg
    out = bytearray()
    for line in GLYPHS[cell.ch]:
        for x in range(0, 8, 2):
            out.append((fg if line[x] else bg) << 4 | (fg if line[x + 1] else bg))
    return bytes(out)


def compare(path, work):
    name = os.path.basename(path)
    ours = os.path.join(work, "art.png")
    status, err = picture(path, ours)
    if status != 0:
        return "%s: --png failed: %s" % (name, err)
    width, height, art = read_png(ours)
    cols, rows = width // CELL_W, height // CELL_H
    grid, unmapped = terminal_rows(path, cols)
    if unmapped:
        return "%s: the terminal shows characters outside CP437: %r" % (name, sorted(set(unmapped)))
    if len(grid) < rows:
        return "%s: the picture has %d rows, the terminal %d" % (name, rows, len(grid))
    # Below the picture's last row the terminal shows no glyph: nothing drawn was cut off.
    for r in range(rows, len(grid)):
        if any(cell.ch not in (0x20, 0x00, 0xFF) for cell in grid[r]):
            return "%s: row %d shows text in the terminal, beyond the picture's %d rows" % (name, r + 1, rows)
    ice = ice_of(path)
    for r in range(rows):
        for c in range(cols):
            t = grid[r][c]
            if t.ch in UNDRAWABLE:
                return "%s: row %d column %d: the terminal shows control code %d" % (name, r + 1, c + 1, t.ch)
            if block(art, r, c) != expected(t, ice):
                return "%s: row %d column %d: the picture differs from the terminal's %s fg %d bg %d%s" % (
                    name, r + 1, c + 1, cells.CP437[t.ch], t.fg, t.bg, " blink" if t.blink else "")
    return None


def main():
    if not shutil.which("tmux"):
        print("SKIP: no tmux")
        return 77
    if not os.path.isdir(ART) or not os.path.isfile(os.path.join(FIDELITY, "cells.py")):
        print("SKIP: no shared art or fidelity yardstick in", SHARED)
        return 77
    sys.path.insert(0, FIDELITY)
    global cells
    import cells  # noqa: E402
    files = sorted(os.path.join(ART, f) for f in os.listdir(ART) if f.lower().endswith((".ans", ".avt")))

    def one(path):
        with tempfile.TemporaryDirectory() as work:
            return compare(path, work)

    with tempfile.TemporaryDirectory() as work:
        glyphs(work)
    with concurrent.futures.ThreadPoolExecutor(max_workers=4) as pool:
        for path, fault in zip(files, pool.map(one, files)):
            check(fault is None, fault or path)
    print("%d files compared" % len(files))
    return summary()


if __name__ == "__main__":
    sys.exit(main())
