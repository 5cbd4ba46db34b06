#!/usr/bin/env python3
"""Draws joinform's demo files (CP437, CR LF, DOS ANSI colours): the group's logo
VELDRA.ANS, five rows high so that the interest menu's redraws land on its items, and a
small work sample MYART.ANS to put into the application.

Run from this folder.
"""

PC_TO_ANSI = [0, 4, 2, 6, 1, 5, 3, 7]

# Three rows of half blocks a letter.
FONT = {
    'V': ['█   █', '▀▄ ▄▀', '  ▀  '],
    'E': ['█▀▀▀', '█▀▀ ', '▀▀▀▀'],
    'L': ['█   ', '█   ', '▀▀▀▀'],
    'D': ['█▀▀▄', '█  █', '▀▀▀ '],
    'r': ['    ', '█▀▀▄', '▀   '],
    'A': ['▄▀▀▄', '█▀▀█', '▀  ▀'],
}


def sgr(fg, bg=0):
    parts = ['0', '1'] if fg >= 8 else ['0']
    return '\x1b[' + ';'.join(parts + ['3%d' % PC_TO_ANSI[fg & 7], '4%d' % PC_TO_ANSI[bg]]) + 'm'


def centred(text, width=79):
    pad = (width - len(text)) // 2
    return ' ' * pad + text


def logo():
    # Rows are kept under 80 columns: a glyph in the last column would wrap the line.
    rows = [sgr(1) + '▄' * 79]
    word = 'VELDrA'
    shades = [15, 11, 3]
    for r in range(3):
        line = '  '.join(FONT[ch][r] for ch in word)
        rows.append(sgr(shades[r]) + centred(line))
    rows.append(sgr(8) + centred('─── new member application ───'))
    return '\r\n'.join(rows) + '\x1b[0m\r\n'


def sample():
    rows = []
    for bg in range(8):
        cells = ''.join(sgr(fg, bg) + '▓▒' for fg in range(16))
        rows.append(cells + sgr(7) + '  a work sample')
    return '\r\n'.join(rows) + '\x1b[0m\r\n'


def save(name, text):
    with open(name, 'wb') as f:
        f.write(text.encode('cp437'))


if __name__ == '__main__':
    save('VELDRA.ANS', logo())
    save('MYART.ANS', sample())
