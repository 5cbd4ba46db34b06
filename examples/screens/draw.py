#!/usr/bin/env python3
"""Draws the door demo's screens as .ANS files (CP437, CR LF, ANSI colours).

Run from this folder; `./kit demo` shows them with ansidoor. The canvas and the colour
codes are the demo pack's own (../packsrc/draw.py).
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'packsrc'))
from draw import H, W, Canvas, attr, colours_screen, emit, save, sgr  # noqa: E402

ESC = '\x1b['


def lines_of(canvas, rows):
    """The canvas row by row, each run of a colour once, lines ended by CR LF: the way
    most art is drawn, with no cursor moves. A row filled to column 80 has no line end:
    the console already went on to the next row, and a CR LF there would leave an empty
    one."""
    out = []
    cur = None
    for y in range(1, rows + 1):
        row = canvas.cells[y - 1]
        end = W
        while end > 0 and row[end - 1] == (' ', 7):
            end -= 1
        for x in range(end):
            ch, a = row[x]
            if a != cur:
                out.append(sgr(a))
                cur = a
            out.append(ch)
        if end < W:
            out.append('\r\n')
    return ''.join(out)


def shading_screen():
    """Block shading: every colour ramped through the four shades, long lines full of
    colour changes."""
    c = Canvas()
    c.centre(1, ' Block shading ', attr(15, 1))
    shades = ' ░▒▓█'
    ramps = [(1, 9), (2, 10), (3, 11), (4, 12), (5, 13), (6, 14), (8, 7), (7, 15)]
    for i, (dark, bright) in enumerate(ramps):
        y = 3 + i * 2
        for x in range(1, W + 1):
            step = (x - 1) * 9 // W  # 0..8 across the row
            if step < 5:
                c.put(x, y, shades[step], attr(dark))
            else:
                c.put(x, y, shades[step - 4], attr(bright, dark & 7))
            c.put(x, y + 1, shades[(x + i) % 5], attr(bright if x % 2 else dark, (i + 1) % 8))
    c.put(2, 20, 'Light, medium, dark and full blocks, dark colours into bright ones.', attr(7))
    c.put(2, 22, 'Any key returns to the menu.', attr(3))
    return (ESC + '0m' + ESC + '2J' + lines_of(c, 22) + ESC + '0m').encode('cp437')


def cursor_screen():
    """Drawn out of order: the frame by relative moves, text by positions, a saved and
    restored cursor, lines cleared to their end."""
    out = [ESC + '0m' + ESC + '2J']
    # A filler that the clears to the end of the line cut back.
    for y in range(3, 22):
        out.append(ESC + '%d;1H' % y + sgr(attr(8)) + '·' * 79)
    for y in range(3, 22):
        out.append(ESC + '%d;62H' % y + ESC + 'K')
    # The frame: along the top, down the right, back along the bottom, up the left.
    out.append(ESC + '4;8H' + sgr(attr(14, 1)) + '╔' + '═' * 44 + '╗')
    for _ in range(14):
        out.append(ESC + 'D' + ESC + 'B' + '║')
    out.append(ESC + 'D' + ESC + 'B' + '╝' + ESC + '46D' + '╚' + '═' * 44 + ESC + '45D')
    for _ in range(14):
        out.append(ESC + 'A' + '║' + ESC + 'D')
    for y in range(5, 19):
        out.append(ESC + '%d;9H' % y + sgr(attr(7, 1)) + ' ' * 44)
    # Text placed from the bottom up; each line's start is saved and returned to for
    # the rule under it.
    words = ['Drawn from the bottom up.', 'The frame came by moves:',
             'right, down, left and up.', 'Each line here was placed', 'by its row and column.']
    for i, w in enumerate(reversed(words)):
        y = 15 - i * 2
        out.append(ESC + '%d;12H' % y + ESC + 's' + sgr(attr(15, 1)) + w + ESC + 'u' + ESC + 'B' +
                   sgr(attr(11, 1)) + '─' * len(w))
    # A square spiral of stars beside the frame, one step at a time.
    step = {'R': '*', 'D': ESC + 'D' + ESC + 'B' + '*', 'L': ESC + '2D' + '*', 'U': ESC + 'D' + ESC + 'A' + '*'}
    out.append(ESC + '12;70H' + sgr(attr(12)) + '*')
    for i, n in enumerate([2, 2, 4, 4, 6, 6, 8, 8]):
        out.append(step['RDLU'[i % 4]] * n)
    out.append(ESC + '0m' + ESC + '23;2H' + sgr(attr(3)) + 'Any key returns to the menu.' + ESC + '0m')
    return ''.join(out).encode('cp437')


def tall_screen():
    """Sixty lines: taller than the screen, so it scrolls as it is shown."""
    c = Canvas()
    c.cells = [[(' ', 7)] * W for _ in range(60)]
    bands = [1, 9, 3, 11, 2, 10, 6, 14, 4, 12, 5, 13]
    for y in range(1, 61):
        a = bands[(y - 1) // 5 % len(bands)]
        c.cells[y - 1] = [(' ', 7)] * W
        text = ' line %2d of 60 ' % y
        row = '▓▒░' + text + '░▒▓'
        for i, ch in enumerate(row):
            c.cells[y - 1][i] = (ch, attr(a))
        for x in range(len(row), 10 + y % 60):
            c.cells[y - 1][x] = ('▄', attr(a, 0))
    last = 'The top has scrolled away; any key returns to the menu.'
    c.cells[58] = [(ch, attr(15)) for ch in last] + [(' ', 7)] * (W - len(last))
    return (ESC + '0m' + ESC + '2J' + lines_of(c, 60) + ESC + '0m').encode('cp437')


if __name__ == '__main__':
    save('COLOURS.ANS', colours_screen())
    save('SHADING.ANS', shading_screen())
    save('CURSOR.ANS', cursor_screen())
    save('sixty-lines-tall.ans', tall_screen())
