#!/usr/bin/env python3
"""Draws the demo pack's screens as .ANS files (CP437, CR LF, DOS ANSI colours).

Run from this folder; makepack.sh then compiles them into ../VELDRA.PAC.
"""
import random

W, H = 80, 25
PC_TO_ANSI = [0, 4, 2, 6, 1, 5, 3, 7]


def attr(fg, bg=0):
    return bg * 16 + fg


class Canvas:
    def __init__(self):
        self.cells = [[(' ', 7)] * W for _ in range(H)]

    def put(self, x, y, text, a):
        for i, ch in enumerate(text):
            if 1 <= x + i <= W and 1 <= y <= H:
                self.cells[y - 1][x + i - 1] = (ch, a)

    def fill(self, x, y, w, h, ch, a):
        for r in range(y, y + h):
            self.put(x, r, ch * w, a)

    def centre(self, y, text, a):
        self.put((W - len(text)) // 2 + 1, y, text, a)

    def box(self, x, y, w, h, a, fill_attr=None):
        self.put(x, y, '╔' + '═' * (w - 2) + '╗', a)
        for r in range(y + 1, y + h - 1):
            self.put(x, r, '║', a)
            self.put(x + w - 1, r, '║', a)
            if fill_attr is not None:
                self.put(x + 1, r, ' ' * (w - 2), fill_attr)
        self.put(x, y + h - 1, '╚' + '═' * (w - 2) + '╝', a)

    def copy(self):
        c = Canvas()
        c.cells = [row[:] for row in self.cells]
        return c


def sgr(a):
    fg, bg, blink = a & 15, (a >> 4) & 7, a & 128
    parts = ['0']
    if fg >= 8:
        parts.append('1')
    if blink:
        parts.append('5')
    parts += ['3%d' % PC_TO_ANSI[fg & 7], '4%d' % PC_TO_ANSI[bg]]
    return '\x1b[' + ';'.join(parts) + 'm'


def emit(canvas, before=None, state=None):
    """ANSI for the cells of canvas that differ from before (all of them when None).

    Each run is placed with a cursor move; the screen's last cell is never written, so
    nothing scrolls.
    """
    out = []
    cur = state if state is not None else [None]
    for y in range(1, H + 1):
        x = 1
        while x <= W:
            ch, a = canvas.cells[y - 1][x - 1]
            old = before.cells[y - 1][x - 1] if before else (' ', 7)
            if (ch, a) == old or (y == H and x == W):
                x += 1
                continue
            out.append('\x1b[%d;%dH' % (y, x))
            while x <= W and not (y == H and x == W):
                ch, a = canvas.cells[y - 1][x - 1]
                old = before.cells[y - 1][x - 1] if before else (' ', 7)
                if (ch, a) == old:
                    break
                if a != cur[0]:
                    out.append(sgr(a))
                    cur[0] = a
                out.append(ch)
                x += 1
    return ''.join(out)


def finish(body, cursor, name):
    text = '\x1b[0m\x1b[2J' + body + '\x1b[0m\x1b[%d;%dH' % cursor
    data = text.encode('cp437')
    assert data.count(b'@') == text.count('\x00PAUSE\x00'), name
    return data


def save(name, data):
    with open(name, 'wb') as f:
        f.write(data)


FONT = {
    'V': ['#   #', '#   #', '#   #', ' # # ', '  #  '],
    'E': ['#####', '#    ', '#### ', '#    ', '#####'],
    'L': ['#    ', '#    ', '#    ', '#    ', '#####'],
    'D': ['#### ', '#   #', '#   #', '#   #', '#### '],
    'R': ['#### ', '#   #', '#### ', '#  # ', '#   #'],
    'A': [' ### ', '#   #', '#####', '#   #', '#   #'],
}


def logo(c, top):
    shades = [15, 11, 3, 9, 1]
    x0 = 5
    for i, letter in enumerate('VELDRA'):
        for r, line in enumerate(FONT[letter]):
            for k, bit in enumerate(line):
                if bit == '#':
                    x = x0 + i * 12 + k * 2
                    c.put(x, top + r, '██', attr(shades[r]))
                    # a shadow below and to the right, where nothing is drawn
                    for dx, dy in ((2, 1), (3, 1)):
                        ch, _ = c.cells[top + r + dy - 1][x + dx - 1]
                        if ch == ' ':
                            c.put(x + dx, top + r + dy, '░', attr(8))


def main_screen():
    c = Canvas()
    c.put(1, 1, '▄' * 80, attr(1))
    logo(c, 3)
    c.centre(10, '─── a pack of ANSI screens, shown by packview ───', attr(7))
    c.box(19, 12, 44, 7, attr(9), attr(7, 1))
    items = [('1', 'The sixteen colours'), ('2', 'Night over the harbour'),
             ('3', 'About this tool kit'), ('Esc', 'Leave')]
    for i, (key, label) in enumerate(items):
        y = 13 + i + (1 if key == 'Esc' else 0)
        c.put(23, y, '[', attr(9, 1))
        c.put(24, y, key, attr(14, 1))
        c.put(24 + len(key), y, ']', attr(9, 1))
        c.put(30, y, label, attr(15, 1))
    c.centre(20, 'a key picks a screen; any key there comes back here', attr(3))
    c.put(19, 22, 'Your choice: ', attr(7))
    c.put(1, 24, '▀' * 80, attr(1))
    c.centre(25, ' VELDRA tool kit · demo pack ', attr(8))
    return finish(emit(c), (22, 32), 'MAIN')


NAMES = ['black', 'blue', 'green', 'cyan', 'red', 'magenta', 'brown', 'light grey',
         'dark grey', 'light blue', 'light green', 'light cyan', 'light red',
         'light magenta', 'yellow', 'white']


def colours_screen():
    c = Canvas()
    c.centre(1, ' The sixteen colours of the text screen ', attr(15, 1))
    c.put(28, 3, 'on the eight backgrounds:', attr(7))
    for bg in range(8):
        c.put(54 + bg * 3, 3, str(bg), attr(7))
    for fg in range(16):
        y = 4 + fg
        c.put(2, y, '%2d' % fg, attr(8))
        c.put(5, y, NAMES[fg], attr(fg) if fg else attr(0, 7))
        c.put(19, y, '█' * 2 + '▓' * 2 + '▒' * 2 + '░' * 2, attr(fg))
        c.put(29, y, '▀▄▀▄', attr(fg, (fg + 1) % 8))
        for bg in range(8):
            c.put(53 + bg * 3, y, ' Ab'[0:3], attr(fg, bg))
    c.put(2, 21, 'A text attribute is one byte: background x 16 + foreground.', attr(7))
    c.put(2, 22, 'Colours 8 to 15 are the bright ones; 128 more makes it blink:', attr(7))
    c.put(65, 22, ' blink ', attr(14, 4) | 128)
    c.put(2, 24, 'Any key returns to the menu.', attr(3))
    return finish(emit(c), (24, 31), 'COLOURS')


def harbour_screens():
    rnd = random.Random(1994)
    night = Canvas()
    # sky: deep blue towards the horizon
    for y in range(1, 17):
        ch = ' ' if y < 9 else ('░' if y < 13 else '▒')
        night.put(1, y, ch * 80, attr(1))
    for _ in range(70):
        x, y = rnd.randint(1, 80), rnd.randint(1, 12)
        night.put(x, y, rnd.choice('·∙·*'), attr(rnd.choice([7, 8, 15, 7])))
    # moon
    for y, row in enumerate(['  ▄██▄', ' ██████', ' ██████', '  ▀██▀'], start=2):
        night.put(62, y, row, attr(14))
    # skyline
    heights = [5, 7, 4, 9, 6, 8, 5, 10, 6, 4, 7, 5]
    x = 22
    for h in heights:
        w = rnd.randint(3, 5)
        night.fill(x, 17 - h, w, h, '█', attr(8))
        for wy in range(17 - h + 1, 17, 2):
            for wx in range(x + 1, x + w - 1, 2):
                night.put(wx, wy, '■', attr(0, 0))
        x += w + 1
        if x > 76:
            break
    # lighthouse
    for y in range(6, 17):
        stripe = attr(12) if (y // 2) % 2 else attr(15)
        half = 1 + (y - 6) // 4
        night.put(10 - half, y, '█' * (half * 2 + 1), stripe)
    night.put(8, 4, '▄▄▄▄▄', attr(8))
    night.put(8, 5, '█ ■ █', attr(8))
    # water with the moon's reflection
    for y in range(17, 23):
        night.put(1, y, ''.join(rnd.choice('≈~  ') for _ in range(80)), attr(9, 1))
        night.put(62 + (y % 2), y, '▀▀▀▀', attr(14, 1))
    night.put(1, 23, '▀' * 80, attr(1))
    night.put(2, 24, 'Press Enter to light the lighthouse.', attr(15))

    lit = night.copy()
    lit.put(8, 5, '█', attr(8))
    lit.put(9, 5, '███', attr(14))
    lit.put(12, 5, '█', attr(8))
    for i, y in enumerate(range(2, 6)):
        # the beam fans out to the right
        n = 12 + 6 * i
        lit.put(14 + i, 5 - i, '▓' + '▒' * (n // 3) + '░' * (n - n // 3 - 1), attr(14))
    for y in range(7, 17):
        for x in range(22, 80):
            ch, a = lit.cells[y - 1][x - 1]
            if ch == '■' and rnd.random() < 0.6:
                lit.put(x, y, '■', attr(14, 8 & 7))
    lit.put(1, 24, ' ' * 79, attr(7))
    lit.put(2, 24, 'The night is safe. Any key returns to the menu.', attr(15))

    state = [None]
    first = emit(night, state=state)
    second = emit(lit, night, state=state)
    text = '\x1b[0m\x1b[2J' + first + '\x1b[24;39H' + '\x00PAUSE\x00' + second + '\x1b[0m\x1b[24;50H'
    assert text.count('@') == 0
    return text.replace('\x00PAUSE\x00', '@').encode('cp437')


def about_screen():
    c = Canvas()
    c.box(5, 2, 72, 21, attr(3), attr(7))
    c.centre(3, ' About this tool kit ', attr(15, 3))
    lines = [
        (11, 'packview'), (7, '  shows the screens of VELDRA.PAC by their hot keys. Started'),
        (7, '  as "packview /decompile" with the password (the setting'),
        (7, '  PACKVIEW_PASSWORD), it writes every screen out as NAME.ANS.'),
        (0, ''),
        (11, 'packmake'), (7, '  builds a pack:  packmake -k KEY 1:ONE.ANS 2:TWO.ANS ...'),
        (7, '  The first screen is the menu; its hot key leaves the viewer.'),
        (0, ''),
        (11, 'ansidoor, zaptail, joinform'),
        (7, '  an ANSI viewer door for boards, a trimmer of empty lines at'),
        (7, '  the end of a screen, and the new-member questionnaire.'),
        (0, ''),
        (10, 'Every glyph is code page 437, every colour one of the VGA 16.'),
        (10, 'Draw with ESC[ sequences; a screen pauses for Enter where it'),
        (10, 'holds the pause byte.'),
    ]
    for i, (a, text) in enumerate(lines):
        c.put(9, 5 + i, text, attr(a))
    c.put(9, 24, 'Any key returns to the menu.', attr(3))
    return finish(emit(c), (24, 38), 'ABOUT')


if __name__ == '__main__':
    save('MAIN.ANS', main_screen())
    save('COLOURS.ANS', colours_screen())
    save('HARBOUR.ANS', harbour_screens())
    save('ABOUT.ANS', about_screen())
