#include "Terminal.h"

#include <algorithm>

#include "Cp437.h"

namespace platform {

namespace {

struct Rgb {
    int r, g, b;
};
constexpr Rgb vga[16] = {
    {0x00, 0x00, 0x00}, {0x00, 0x00, 0xAA}, {0x00, 0xAA, 0x00}, {0x00, 0xAA, 0xAA},
    {0xAA, 0x00, 0x00}, {0xAA, 0x00, 0xAA}, {0xAA, 0x55, 0x00}, {0xAA, 0xAA, 0xAA},
    {0x55, 0x55, 0x55}, {0x55, 0x55, 0xFF}, {0x55, 0xFF, 0x55}, {0x55, 0xFF, 0xFF},
    {0xFF, 0x55, 0x55}, {0xFF, 0x55, 0xFF}, {0xFF, 0xFF, 0x55}, {0xFF, 0xFF, 0xFF},
};
// PC colour order (blue is 1) to SGR order (red is 1).
constexpr int sgrColour[8] = {0, 4, 2, 6, 1, 5, 3, 7};

void number(std::string& out, int n) {
    if (n >= 100) out += static_cast<char>('0' + n / 100);
    if (n >= 10) out += static_cast<char>('0' + n / 10 % 10);
    out += static_cast<char>('0' + n % 10);
}

void rgb(std::string& out, const char* lead, int colour) {
    out += lead;
    number(out, vga[colour].r);
    out += ';';
    number(out, vga[colour].g);
    out += ';';
    number(out, vga[colour].b);
}

// A space with a black background shows nothing, whatever its foreground.
bool blankCell(Cell c) {
    return (c.ch == ' ' || c.ch == 0 || c.ch == 255) && backgroundOf(c.attr) == 0 && !blinkOf(c.attr);
}
bool blankText(Cell c) { return c.ch == ' ' || c.ch == 0 || c.ch == 255; }

// A monochrome adapter showed light grey on black as reverse video, blue as underline,
// the intensity bit as bold.
void monoParts(uint8_t attr, std::string& out) {
    out += '0';
    if (foregroundOf(attr) & 8) out += ";1";
    if ((attr & 0x77) == 0x01) out += ";4";
    if (blinkOf(attr)) out += ";5";
    if ((attr & 0x70) == 0x70) out += ";7";
}

void foregroundPart(uint8_t fg, const TerminalSetup& t, std::string& out) {
    if (t.colours == ColourDepth::TrueColour) {
        rgb(out, "38;2;", fg);
    } else if (fg < 8) {
        out += '3';
        number(out, sgrColour[fg]);
    } else if (t.boldForBright) {
        out += "1;3";
        number(out, sgrColour[fg - 8]);
    } else {
        out += '9';
        number(out, sgrColour[fg - 8]);
    }
}

void backgroundPart(uint8_t bg, const TerminalSetup& t, std::string& out) {
    if (t.colours == ColourDepth::TrueColour) {
        rgb(out, "48;2;", bg);
    } else {
        out += '4';
        number(out, sgrColour[bg]);
    }
}

}  // namespace

std::string sgrFor(uint8_t attr, const TerminalSetup& setup) {
    std::string out = "\x1b[";
    if (setup.colours == ColourDepth::Mono) {
        monoParts(attr, out);
    } else {
        out += "0;";
        if (blinkOf(attr)) out += "5;";
        foregroundPart(foregroundOf(attr), setup, out);
        out += ';';
        backgroundPart(backgroundOf(attr), setup, out);
    }
    out += 'm';
    return out;
}

Terminal::Terminal(TerminalSetup setup) : setup_(setup) { resize(setup.cols, setup.rows); }

void Terminal::resize(int cols, int rows) {
    setup_.cols = std::max(cols, 1);
    setup_.rows = std::max(rows, 1);
    if (tall()) origin_ = std::clamp(origin_, 1, setup_.rows - Screen::Rows + 1);
    invalidate();
    clearPending_ = true;
}

void Terminal::invalidate() {
    for (Painted& p : shadow_) p.known = false;
    penKnown_ = false;
    curRow_ = curCol_ = 0;
    cursorShown_ = -1;
}

int Terminal::terminalRow(int row) const {
    int t = tall() ? origin_ + row - 1 : row - viewTop_ + 1;
    return t >= 1 && t <= setup_.rows ? t : 0;
}

void Terminal::moveTo(int row, int col, std::string& out) {
    if (row == curRow_ && col == curCol_) return;
    out += "\x1b[";
    number(out, row);
    out += ';';
    number(out, col);
    out += 'H';
    curRow_ = row;
    curCol_ = col;
}

// Only the parts of the colour that changed, once the pen is known.
void Terminal::setPen(uint8_t attr, std::string& out) {
    if (penKnown_ && attr == pen_) return;
    bool brightToDim = setup_.boldForBright && (pen_ & 8) && !(attr & 8);
    if (!penKnown_ || setup_.colours == ColourDepth::Mono || brightToDim) {
        out += sgrFor(attr, setup_);
    } else {
        out += "\x1b[";
        size_t start = out.size();
        auto sep = [&] {
            if (out.size() > start) out += ';';
        };
        if (blinkOf(attr) != blinkOf(pen_)) out += blinkOf(attr) ? "5" : "25";
        if (foregroundOf(attr) != foregroundOf(pen_)) {
            sep();
            foregroundPart(foregroundOf(attr), setup_, out);
        }
        if (backgroundOf(attr) != backgroundOf(pen_)) {
            sep();
            backgroundPart(backgroundOf(attr), setup_, out);
        }
        out += 'm';
    }
    pen_ = attr;
    penKnown_ = true;
}

void Terminal::cell(int col, int row, Cell c, std::string& out) {
    moveTo(terminalRow(row), col, out);
    setPen(c.attr, out);
    bool hidden = setup_.colours == ColourDepth::Mono && (c.attr & 0x77) == 0;
    out += hidden ? std::string(" ") : cp437ToUtf8(c.ch);
    // At the terminal's last column the cursor waits to wrap: place it anew next time.
    curCol_ = col < setup_.cols ? col + 1 : 0;
    shadow(col, row) = Painted{c, true};
}

// The whole screen scrolled since the last paint: move the painted screen down the
// terminal while there is room below it, then scroll the terminal at its bottom, so what
// scrolled off keeps its place above and goes on into the scrollback. Rows lost between
// two paints (more than a screenful) cannot be shown.
void Terminal::followScrolls(const Screen& s, std::string& out) {
    uint64_t n = s.fullScreenScrolls() - scrolls_;
    scrolls_ = s.fullScreenScrolls();
    if (n == 0 || !tall()) return;
    int k = static_cast<int>(std::min<uint64_t>(n, Screen::Rows));
    int down = std::min(k, setup_.rows - Screen::Rows + 1 - origin_);
    int up = k - down;
    origin_ += down;
    if (up > 0) {
        out += "\x1b[0m";  // rows scrolled in take the pen's background
        penKnown_ = false;
        moveTo(setup_.rows, 1, out);
        out.append(static_cast<size_t>(up), '\n');
        curRow_ = curCol_ = 0;
    }
    auto first = shadow_.begin();
    std::move(first + k * Screen::Cols, shadow_.end(), first);
    std::fill(shadow_.end() - k * Screen::Cols, shadow_.end(), Painted{});
}

std::string Terminal::paint(const Screen& s) {
    std::string out;
    if (!started_) {
        // Push what the terminal showed into its scrollback and start at the top.
        out += "\x1b[0m\r";
        out.append(static_cast<size_t>(setup_.rows), '\n');
        invalidate();
        origin_ = 1;
        scrolls_ = s.fullScreenScrolls();
        started_ = true;
    } else {
        followScrolls(s, out);
        if (clearPending_) {
            // The host rewrapped its lines: clear from our screen's top down, so no stale
            // text stays beside or below the repainted cells.
            out += "\x1b[0m";
            moveTo(tall() ? origin_ : 1, 1, out);
            out += "\x1b[J";
        }
    }
    clearPending_ = false;
    if (!tall()) {
        int lo = std::max(1, s.cursorRow() - setup_.rows + 1);
        int top = std::clamp(viewTop_, lo, std::max(lo, std::min(s.cursorRow(), Screen::Rows - setup_.rows + 1)));
        if (top != viewTop_) {
            viewTop_ = top;
            for (Painted& p : shadow_) p.known = false;
        }
    }
    size_t bodyStart = out.size();
    int cols = std::min(setup_.cols, Screen::Cols);
    for (int row = 1; row <= Screen::Rows; ++row) {
        if (terminalRow(row) == 0) continue;
        for (int col = 1; col <= cols; ++col) {
            Cell c = s.cell(col, row);
            const Painted& p = shadow(col, row);
            if (p.known && p.cell == c) continue;
            // A short run of unchanged cells in the pen's colour costs less than a move.
            int gap = col - curCol_;
            if (curRow_ == terminalRow(row) && curCol_ > 0 && gap > 0 && gap <= 3 && penKnown_) {
                bool cheap = true;
                for (int g = curCol_; g < col; ++g) cheap = cheap && s.cell(g, row).attr == pen_;
                for (int g = curCol_; cheap && g < col; ++g) cell(g, row, s.cell(g, row), out);
            }
            cell(col, row, c, out);
        }
    }
    bool bigPaint = out.size() - bodyStart > 512;
    if (bigPaint && cursorShown_ != 0) {
        out.insert(bodyStart, "\x1b[?25l");
        cursorShown_ = 0;
    }
    int cursorRow = terminalRow(s.cursorRow());
    bool show = s.cursorVisible && cursorRow != 0;
    if (show) moveTo(cursorRow, std::min(s.cursorCol(), setup_.cols), out);
    if (cursorShown_ != static_cast<int>(show)) {
        out += show ? "\x1b[?25h" : "\x1b[?25l";
        cursorShown_ = show;
    }

    int lastUsed = 0;
    for (int row = 1; row <= Screen::Rows; ++row)
        for (int col = 1; col <= Screen::Cols; ++col)
            if (!blankCell(s.cell(col, row))) lastUsed = row;
    exitSeq_ = leave(lastUsed, s.cursorCol(), s.cursorRow());
    return out;
}

// The fresh line below everything shown: below the last row in use, and below the
// cursor unless it already stands at the start of an empty row.
std::string Terminal::leave(int lastUsedRow, int cursorCol, int cursorRow) const {
    int row = std::max(lastUsedRow + 1, cursorCol > 1 ? cursorRow + 1 : cursorRow);
    int t = tall() ? origin_ + row - 1 : row - viewTop_ + 1;
    std::string out = "\x1b[0m\x1b[?25h\x1b[";
    if (t > setup_.rows) {
        number(out, setup_.rows);
        out += ";1H\r\n";
    } else {
        number(out, std::max(t, 1));
        out += ";1H";
    }
    return out;
}

std::string Terminal::finish(const Screen& s) {
    std::string out = paint(s);
    out += exitSeq_;
    // Whatever comes next is not ours: start afresh if painting goes on.
    started_ = false;
    return out;
}

namespace {

std::string rowLine(const std::array<Cell, Screen::Cols * Screen::Rows>& cells, int row) {
    int end = Screen::Cols;
    while (end > 0 && blankText(cells[(row - 1) * Screen::Cols + end - 1])) --end;
    std::string line;
    for (int col = 1; col <= end; ++col) {
        uint8_t ch = cells[(row - 1) * Screen::Cols + col - 1].ch;
        line += ch == 0 || ch == 255 ? std::string(" ") : cp437ToUtf8(ch);
    }
    return line + "\n";
}

}  // namespace

std::string TextTranscript::update(const Screen& s) {
    std::string out;
    uint64_t n = std::min<uint64_t>(s.fullScreenScrolls() - scrolls_, Screen::Rows);
    for (int row = 1; row <= static_cast<int>(n); ++row) out += rowLine(previous_, row);
    scrolls_ = s.fullScreenScrolls();
    previous_ = s.cells();
    return out;
}

std::string TextTranscript::finish(const Screen& s) {
    std::string out = update(s);
    int last = 0;
    for (int row = 1; row <= Screen::Rows; ++row)
        for (int col = 1; col <= Screen::Cols; ++col)
            if (!blankText(s.cell(col, row))) last = row;
    for (int row = 1; row <= last; ++row) out += rowLine(previous_, row);
    scrolls_ = 0;
    previous_ = {};
    return out;
}

}  // namespace platform
