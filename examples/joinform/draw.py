#!/usr/bin/env python3
"""Draws joinform's demo files (CP437, CR LF, DOS ANSI colours): the group's logo
VELDRA.ANS, five rows high so that the interest menu's redraws land on its items, and a
small work sample MYART.ANS to put into the application.

Run from this folder. The colour codes are the demo pack's own (../packsrc/draw.py).
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'packsrc'))
from draw import attr, save, sgr  # noqa: E402

# Three rows of half blocks a letter.
FONT = {
    'V': ['█   █', '▀▄ ▄▀', '  ▀  '],
    'E': ['█▀▀▀', '█▀▀ ', '▀▀▀▀'],
    'L': ['█   ', '█   ', '▀▀▀▀'],
    'D': ['█▀▀▄', '█  █', '▀▀▀ '],
    'r': ['    ', '█▀▀▄', '▀   '],
    'A': ['▄▀▀▄', '█▀▀█', '▀  ▀'],
}


def centred(text, width=79):
    pad = (width - len(text)) // 2
    return ' ' * pad + text


def logo():
    # Rows are kept under 80 columns: a glyph in the last column would wrap the line.
    rows = [sgr(attr(1)) + '▄' * 79]
    word = 'VELDrA'
    shades = [15, 11, 3]
    for r in range(3):
        line = '  '.join(FONT[ch][r] for ch in word)
        rows.append(sgr(attr(shades[r])) + centred(line))
    rows.append(sgr(attr(8)) + centred('─── new member application ───'))
    return '\r\n'.join(rows) + '\x1b[0m\r\n'


def sample():
    rows = []
    for bg in range(8):
        cells = ''.join(sgr(attr(fg, bg)) + '▓▒' for fg in range(16))
        rows.append(cells + sgr(attr(7)) + '  a work sample')
    return '\r\n'.join(rows) + '\x1b[0m\r\n'


if __name__ == '__main__':
    save('VELDRA.ANS', logo().encode('cp437'))
    save('MYART.ANS', sample().encode('cp437'))
