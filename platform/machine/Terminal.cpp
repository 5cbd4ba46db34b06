#include "Terminal.h"

#include <algorithm>
#include <cstring>

#include "Cp437.h"
#include "PcColours.h"
#include "RowText.h"

namespace platform {

namespace {

char* number(char* p, int n) {
    if (n >= 100) *p++ = static_cast<char>('0' + n / 100);
    if (n >= 10) *p++ = static_cast<char>('0' + n / 10 % 10);
    *p++ = static_cast<char>('0' + n % 10);
    return p;
}

void number(std::string& out, int n) {
    char digits[3];
    out.append(digits, static_cast<size_t>(number(digits, n) - digits));
}

void rgb(std::string& out, const char* lead, int colour) {
    out += lead;
    number(out, VgaPalette[colour].r);
    out += ';';
    number(out, VgaPalette[colour].g);
    out += ';';
    number(out, VgaPalette[colour].b);
}

// The 256-colour set's fixed colours (its first 16 follow the terminal's theme): a 6x6x6
// cube from 16 on and 24 greys from 232.
constexpr Rgb xterm256(int n) {
    if (n >= 232) {
        auto v = static_cast<uint8_t>(8 + 10 * (n - 232));
        return {v, v, v};
    }
    constexpr uint8_t level[] = {0, 95, 135, 175, 215, 255};
    n -= 16;
    return {level[n / 36], level[n / 6 % 6], level[n % 6]};
}

// Each PC colour's nearest among them.
constexpr auto NearestOf256 = [] {
    std::array<uint8_t, 16> nearest{};
    for (int pc = 0; pc < 16; ++pc) {
        int best = 16, bestDistance = 3 * 255 * 255 + 1;
        for (int n = 16; n < 256; ++n) {
            Rgb a = VgaPalette[pc], b = xterm256(n);
            int dr = a.r - b.r, dg = a.g - b.g, db = a.b - b.b;
            int distance = dr * dr + dg * dg + db * db;
            if (distance < bestDistance) {
                best = n;
                bestDistance = distance;
            }
        }
        nearest[pc] = static_cast<uint8_t>(best);
    }
    return nearest;
}();
static_assert(NearestOf256[6] == 130, "brown is #AF5F00");

// A space with a black background shows nothing, whatever its foreground. Looked up and
// and-ed, not branched on: in colour-dense art it goes either way at random.
constexpr auto BlankCodes = [] {
    std::array<bool, 256> blank{};
    for (int ch = 0; ch < 256; ++ch) blank[ch] = blankText(Cell{static_cast<uint8_t>(ch), 0});
    return blank;
}();
bool blankCell(Cell c) {
    return (unsigned(BlankCodes[c.ch]) & unsigned(backgroundOf(c.attr) == 0) & unsigned(!blinkOf(c.attr))) != 0;
}

// Every CP437 glyph as UTF-8, made once: the presenter sends one for every cell. A blank
// code goes as a space, as every text form of the screen has it.
struct Glyphs {
    char bytes[256][4];
    uint8_t length[256];
    Glyphs() {
        for (int i = 0; i < 256; ++i) {
            std::string u = utf8Of(cp437ToUnicode(plainChar(static_cast<uint8_t>(i))));
            length[i] = static_cast<uint8_t>(u.size());
            std::copy(u.begin(), u.end(), bytes[i]);
        }
    }
    void append(std::string& out, uint8_t ch) const { out.append(bytes[ch], length[ch]); }
    // All four bytes go, the length counts: a fixed copy in place of a call.
    char* put(char* p, uint8_t ch) const {
        std::memcpy(p, bytes[ch], 4);
        return p + length[ch];
    }
};
[[gnu::always_inline]] inline const Glyphs& glyphs() {
    static const Glyphs table;
    return table;
}

// The top bit of an attribute blinks, or with bright backgrounds is the background's
// intensity.
bool shownBlink(uint8_t attr, bool brightBackgrounds) { return blinkOf(attr) && !brightBackgrounds; }
uint8_t shownBackground(uint8_t attr, bool brightBackgrounds) {
    return brightBackgrounds ? uint8_t(attr >> 4) : backgroundOf(attr);
}

// A monochrome adapter showed light grey on black as reverse video, blue as underline,
// the intensity bit as bold.
void monoParts(uint8_t attr, bool brightBackgrounds, std::string& out) {
    out += '0';
    if (foregroundOf(attr) & 8) out += ";1";
    if ((attr & 0x77) == 0x01) out += ";4";
    if (shownBlink(attr, brightBackgrounds)) out += ";5";
    if ((attr & 0x70) == 0x70) out += ";7";
}

enum class Layer { Foreground, Background };

// One PC colour as SGR parameters: 24-bit, of the 256, or the 16 colours (a bright
// foreground as bold where the terminal wants that).
void colourPart(uint8_t colour, Layer layer, const TerminalSetup& t, std::string& out) {
    bool back = layer == Layer::Background;
    if (t.colours == ColourDepth::TrueColour) {
        rgb(out, back ? "48;2;" : "38;2;", colour);
        return;
    }
    if (t.colours == ColourDepth::Colours256) {
        out += back ? "48;5;" : "38;5;";
        number(out, NearestOf256[colour]);
        return;
    }
    if (colour < 8) out += back ? "4" : "3";
    else if (back) out += "10";
    else out += t.boldForBright ? "1;3" : "9";
    number(out, ansiColourOfPc(colour));
}

}  // namespace

std::string sgrFor(uint8_t attr, const TerminalSetup& setup, bool brightBackgrounds) {
    std::string out = "\x1b[";
    if (setup.colours == ColourDepth::Mono) {
        monoParts(attr, brightBackgrounds, out);
    } else {
        out += "0;";
        if (shownBlink(attr, brightBackgrounds)) out += "5;";
        colourPart(foregroundOf(attr), Layer::Foreground, setup, out);
        out += ';';
        colourPart(shownBackground(attr, brightBackgrounds), Layer::Background, setup, out);
    }
    out += 'm';
    return out;
}

Terminal::Terminal(TerminalSetup setup) : setup_(setup) {
    for (int layer = 0; layer < 2; ++layer)
        for (int colour = 0; colour < 16; ++colour) {
            std::string text;
            colourPart(static_cast<uint8_t>(colour), layer == 0 ? Layer::Foreground : Layer::Background, setup_, text);
            ColourPart& part = colourParts_[layer][colour];
            part.length = static_cast<uint8_t>(std::min(text.size(), part.text.size()));
            std::copy_n(text.begin(), part.length, part.text.begin());
        }
    resize(setup.cols, setup.rows);
}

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
    cursorShown_ = HostCursorShows::Unknown;
    paintedChanges_ = ~0ull;
}

int Terminal::mapRow(int row) const {
    if (tall()) return origin_ + row - 1;
    if (row > Screen::Rows - pinned_) return setup_.rows - (Screen::Rows - row);
    return row - viewTop_ + 1;
}

int Terminal::terminalRow(int row) const {
    int t = mapRow(row);
    if (!tall() && row <= Screen::Rows - pinned_ && t > setup_.rows - pinned_) return 0;
    return t >= 1 && t <= setup_.rows ? t : 0;
}

namespace {

char* sequence(char* p, int n, char final) {
    *p++ = '\x1b';
    *p++ = '[';
    if (n != 1) p = number(p, n);
    *p++ = final;
    return p;
}

}  // namespace

// The shortest way there: an absolute move, or moves relative to where the host cursor
// stands (CR for the first column), whichever has fewer bytes.
char* Terminal::moveTo(int row, int col, char* p) {
    if (row == curRow_ && col == curCol_) return p;
    char best[16] = {'\x1b', '['};
    char* bestEnd = best + 2;
    if (row != 1 || col != 1) bestEnd = number(bestEnd, row);
    if (col != 1) {
        *bestEnd++ = ';';
        bestEnd = number(bestEnd, col);
    }
    *bestEnd++ = 'H';
    const char* from = best;
    const char* end = bestEnd;
    char rel[16];
    if (curRow_ > 0) {
        char* relEnd = rel;
        if (col == 1 && curCol_ != 1) {
            *relEnd++ = '\r';
        } else if (col != curCol_) {
            if (curCol_ == 0)
                relEnd = sequence(relEnd, col, 'G');
            else if (col > curCol_)
                relEnd = sequence(relEnd, col - curCol_, 'C');
            else
                relEnd = sequence(relEnd, curCol_ - col, 'D');
        }
        if (row < curRow_) relEnd = sequence(relEnd, curRow_ - row, 'A');
        if (row > curRow_) relEnd = sequence(relEnd, row - curRow_, 'B');
        if (relEnd - rel < bestEnd - best) {
            from = rel;
            end = relEnd;
        }
    }
    std::memcpy(p, from, 16);  // all of it, the length counts: no call for a few bytes
    curRow_ = row;
    curCol_ = col;
    return p + (end - from);
}

void Terminal::moveTo(int row, int col, std::string& out) {
    char bytes[MostCellBytes];
    out.append(bytes, static_cast<size_t>(moveTo(row, col, bytes) - bytes));
}

// Only the parts of the colour that changed, once the pen is known; else the whole pen
// after a reset ("0"), as sgrFor makes it.
[[gnu::always_inline]] inline char* Terminal::setPen(uint8_t attr, char* p) {
    if (penKnown_ && attr == pen_) return p;
    bool brightToDim = setup_.boldForBright && (pen_ & 8) && !(attr & 8);
    if (setup_.colours == ColourDepth::Mono) {
        std::string whole = sgrFor(attr, setup_, brightBackgrounds_);
        std::memcpy(p, whole.data(), whole.size());
        p += whole.size();
    } else {
        // Colour-dense art changes the pen every few cells. At most "\x1b[0;5" and two
        // parts of 16 bytes with their separators.
        bool whole = !penKnown_ || brightToDim;
        *p++ = '\x1b';
        *p++ = '[';
        char* first = p;
        auto separate = [&] {
            if (p > first) *p++ = ';';
        };
        auto part = [&](const ColourPart& c) {
            separate();
            std::memcpy(p, c.text.data(), c.text.size());
            p += c.length;
        };
        if (whole) *p++ = '0';
        bool blink = shownBlink(attr, brightBackgrounds_);
        if (whole ? blink : blink != shownBlink(pen_, brightBackgrounds_)) {
            separate();
            if (!blink) *p++ = '2';
            *p++ = '5';
        }
        if (whole || foregroundOf(attr) != foregroundOf(pen_)) part(colourParts_[0][foregroundOf(attr)]);
        uint8_t background = shownBackground(attr, brightBackgrounds_);
        if (whole || background != shownBackground(pen_, brightBackgrounds_)) part(colourParts_[1][background]);
        *p++ = 'm';
    }
    pen_ = attr;
    penKnown_ = true;
    return p;
}

[[gnu::always_inline]] inline char* Terminal::put(int termRow, int col, Cell c, char* p) {
    if (termRow != curRow_ || col != curCol_) p = moveTo(termRow, col, p);
    p = setPen(c.attr, p);
    bool hidden = setup_.colours == ColourDepth::Mono && (c.attr & 0x77) == 0;
    p = glyphs().put(p, hidden ? ' ' : c.ch);
    // At the terminal's last column the cursor waits to wrap: place it anew next time.
    curCol_ = col < setup_.cols ? col + 1 : 0;
    return p;
}

// One row at a terminal row: the cells that differ from what stands there (old), or on a
// fresh blank line (no old) the cells that show anything. Each column is put once at
// most, so a row makes at most MostCellBytes a column.
char* Terminal::rowBytes(int termRow, const Cell* cells, const Painted* old, char* p) {
    int cols = std::min(setup_.cols, cols_);
    // Text runs in place up to the terminal's last column, where the cursor waits to wrap.
    int lastInPlace = std::min(cols, setup_.cols - 1);
    const Glyphs& g = glyphs();
    bool mono = setup_.colours == ColourDepth::Mono;
    auto unchanged = [&](int col) {
        return old ? old[col - 1].known & (old[col - 1].cell == cells[col - 1]) : blankCell(cells[col - 1]);
    };
    for (int col = 1; col <= cols; ++col) {
        Cell c = cells[col - 1];
        if (unchanged(col)) continue;
        // The common case of a run of text: in place, in the pen's colour, glyph after
        // glyph while the cells go on in it.
        if (col == curCol_ && termRow == curRow_ && penKnown_ && c.attr == pen_ && !mono && col <= lastInPlace) {
            uint8_t pen = pen_;
            int at = col;
            do {
                p = g.put(p, cells[at - 1].ch);
                ++at;
            } while (at <= lastInPlace && ((cells[at - 1].attr == pen) & !unchanged(at)));
            curCol_ = at;
            col = at - 1;
            continue;
        }
        // A short run of unchanged cells in the pen's colour costs less than a move.
        int gap = col - curCol_;
        if (curRow_ == termRow && curCol_ > 0 && gap > 0 && gap <= 3 && penKnown_) {
            bool cheap = true;
            for (int g = curCol_; g < col; ++g) cheap = cheap && cells[g - 1].attr == pen_;
            for (int g = curCol_; cheap && g < col; ++g) p = put(termRow, g, cells[g - 1], p);
        }
        p = put(termRow, col, c, p);
    }
    return p;
}

// Made in a buffer of its own and added at once: the scrolled rows of colour-dense art
// are most of what anstype sends.
void Terminal::writeRow(int termRow, const Cell* cells, const Painted* old, std::string& out) {
    size_t room = static_cast<size_t>(std::min(setup_.cols, cols_)) * MostCellBytes;
    if (rowBuffer_.size() < room) rowBuffer_.resize(room);
    char* end = rowBytes(termRow, cells, old, rowBuffer_.data());
    out.append(rowBuffer_.data(), static_cast<size_t>(end - rowBuffer_.data()));
}

void Terminal::resetPen(std::string& out) {
    if (penKnown_) out += "\x1b[0m";
    penKnown_ = false;
}

// A line feed on the terminal's last row: the terminal scrolls, its top row goes into
// the scrollback. The pen is reset first, as the new row takes the pen's background.
void Terminal::newLineAtBottom(std::string& out) {
    resetPen(out);
    if (curRow_ != setup_.rows) moveTo(setup_.rows, 1, out);
    out += '\n';
    curRow_ = setup_.rows;
    curCol_ = 0;  // a tty may add a CR; the column is not known
}

// The rows that scrolled off since the last paint, each as it was when it scrolled.
// On a tall terminal they take the place of the rows they were: the painted screen
// moves down while there is room below it, then the terminal scrolls at its bottom.
void Terminal::writeScrolledRows(const Screen& s, std::string& out) {
    uint64_t total = s.rowsScrolledOff();
    uint64_t from = std::max(scrolls_, total > Screen::ScrollStore ? total - Screen::ScrollStore : 0);
    // Rows lost between two paints: what the terminal shows no longer lines up with them.
    if (from > scrolls_)
        for (Painted& p : shadow_) p.known = false;
    scrolls_ = total;
    if (from >= total) return;
    uint64_t n = total - from;
    // Room at the rate the last rows took: hundreds of rows at once grow the output once,
    // not by doubling.
    size_t before = out.size();
    out.reserve(before + n * scrolledRowBytes_);
    if (!tall()) {
        scrolledRowsOnShortTerminal(s, from, n, out);
        scrolledRowBytes_ = (out.size() - before) / n + 16;
        return;
    }
    int scrolled = 0;  // terminal scrolls so far
    for (uint64_t i = 0; i < n; ++i) {
        int at = origin_ + static_cast<int>(i) - scrolled;
        if (at > setup_.rows) {
            newLineAtBottom(out);
            ++scrolled;
            at = setup_.rows;
        }
        // The first 25 take the place of the painted rows they were; the rest go on
        // fresh lines.
        const Painted* old = i < Screen::Rows ? shadowRow(static_cast<int>(i) + 1) : nullptr;
        writeRow(at, s.scrolledRow(from + i), old, out);
    }
    int k = static_cast<int>(std::min<uint64_t>(n, Screen::Rows));
    int top = static_cast<int>(std::min<uint64_t>(origin_ + n - scrolled, setup_.rows + 1));
    for (; top > setup_.rows - Screen::Rows + 1; --top) newLineAtBottom(out);
    origin_ = top;
    auto first = shadow_.begin();
    std::move(first + k * cols_, shadow_.end(), first);
    std::fill(shadow_.end() - k * cols_, shadow_.end(), Painted{});
    scrolledRowBytes_ = (out.size() - before) / n + 16;
}

// A row written over the terminal's top row, then scrolled from there into the scrollback.
void Terminal::scrollOutAtTop(const Cell* cells, std::string& out) {
    resetPen(out);
    moveTo(1, 1, out);
    out += "\x1b[2K";
    writeRow(1, cells, nullptr, out);
    newLineAtBottom(out);
}

// A short terminal shows only part of the screen: each row that scrolled off is written
// on its top row and scrolled into the scrollback from there; then the view is painted
// anew.
void Terminal::scrolledRowsOnShortTerminal(const Screen& s, uint64_t from, uint64_t n, std::string& out) {
    for (uint64_t i = 0; i < n; ++i) scrollOutAtTop(s.scrolledRow(from + i), out);
    for (Painted& p : shadow_) p.known = false;
}

void Terminal::placeView(const Screen& s) {
    if (tall()) return;
    // Rows below the text window (a status line) stay at the bottom, while at least one
    // row is left for the text around the cursor.
    int pinned = std::clamp(Screen::Rows - s.windowBottom(), 0, setup_.rows - 1);
    int textRows = setup_.rows - pinned;
    int lastText = Screen::Rows - pinned;
    int cursor = std::min(s.cursorRow(), lastText);
    int lo = std::max(1, cursor - textRows + 1);
    int hi = std::max(lo, std::min(cursor, lastText - textRows + 1));
    int top = std::clamp(viewTop_, lo, hi);
    if (top != viewTop_ || pinned != pinned_) {
        viewTop_ = top;
        pinned_ = pinned;
        for (Painted& p : shadow_) p.known = false;
    }
}

// The shadow holds cells of the screen's width: a screen of another width is painted anew.
void Terminal::fitScreen(const Screen& s) {
    if (s.cols() == cols_) return;
    cols_ = s.cols();
    shadow_.assign(static_cast<size_t>(cols_) * Screen::Rows, Painted{});
    invalidate();
}

std::string Terminal::paint(const Screen& s, HostCursor cursor) {
    std::string out;
    fitScreen(s);
    if (started_ && !clearPending_ && &s == paintedScreen_ && s.changes() == paintedChanges_ &&
        s.rowsScrolledOff() == scrolls_ &&
        s.cursorCol() == paintedCursorCol_ && s.cursorRow() == paintedCursorRow_ &&
        s.cursorVisible == paintedCursorVisible_ && (cursorPlaced_ || cursor == HostCursor::Anywhere))
        return out;
    if (!started_) {
        // Push what the terminal showed into its scrollback and start at the top.
        out += "\x1b[0m\r";
        out.append(static_cast<size_t>(setup_.rows), '\n');
        invalidate();
        origin_ = 1;
        // Rows that scrolled off before the first paint come first.
        uint64_t total = s.rowsScrolledOff();
        scrolls_ = total > Screen::ScrollStore ? total - Screen::ScrollStore : 0;
        started_ = true;
    }
    if (s.brightBackgrounds() != brightBackgrounds_) {
        // Every cell with the top bit set looks different now.
        brightBackgrounds_ = s.brightBackgrounds();
        for (Painted& p : shadow_) p.known = false;
        penKnown_ = false;
    }
    writeScrolledRows(s, out);
    if (clearPending_) {
        // The host rewrapped its lines: clear from our screen's top down, so no stale
        // text stays beside or below the repainted cells.
        resetPen(out);
        moveTo(tall() ? origin_ : 1, 1, out);
        out += "\x1b[J";
    }
    clearPending_ = false;
    placeView(s);
    size_t bodyStart = out.size();
    // Where the host cursor and pen stood before the cells: a small paint may come back
    // with DECSC/DECRC (ESC 7, ESC 8) where that is shorter than a move.
    bool canRestore = bodyStart == 0 && curRow_ > 0 && curCol_ > 0;
    int savedRow = curRow_, savedCol = curCol_;
    bool savedPenKnown = penKnown_;
    uint8_t savedPen = pen_;
    int cols = std::min(setup_.cols, cols_);
    for (int row = 1; row <= Screen::Rows; ++row) {
        int t = terminalRow(row);
        if (t == 0) continue;
        const Cell* cells = s.row(row);
        const Painted* old = shadowRow(row);
        int col = 1;
        while (col <= cols && old[col - 1].known && old[col - 1].cell == cells[col - 1]) ++col;
        if (col > cols) continue;
        writeRow(t, cells, old, out);
        for (int c = 1; c <= cols; ++c) shadow(c, row) = Painted{cells[c - 1], true};
    }
    bool bigPaint = out.size() - bodyStart > 512;
    if (bigPaint && cursorShown_ != HostCursorShows::Hidden) {
        out.insert(bodyStart, "\x1b[?25l");
        cursorShown_ = HostCursorShows::Hidden;
    }
    int cursorRow = terminalRow(s.cursorRow());
    bool show = s.cursorVisible && cursorRow != 0;
    int cursorCol = std::min(s.cursorCol(), setup_.cols);
    bool place = cursor == HostCursor::Placed;
    if (place && show && canRestore && !bigPaint && savedRow == cursorRow && savedCol == cursorCol && out.size() > bodyStart) {
        std::string back;
        moveTo(cursorRow, cursorCol, back);
        // Only when the pen ends as it began, as ESC 8 puts the saved colours back too.
        bool penAsSaved = penKnown_ == savedPenKnown && (!penKnown_ || pen_ == savedPen);
        if (back.size() > 4 && penAsSaved) {
            out.insert(bodyStart, "\x1b" "7");
            out += "\x1b" "8";
            penKnown_ = savedPenKnown;
            pen_ = savedPen;
        } else {
            out += back;
        }
    }
    if (place) {
        if (show) moveTo(cursorRow, cursorCol, out);
        HostCursorShows wanted = show ? HostCursorShows::Shown : HostCursorShows::Hidden;
        if (cursorShown_ != wanted) {
            out += show ? "\x1b[?25h" : "\x1b[?25l";
            cursorShown_ = wanted;
        }
    } else if (!show && cursorShown_ != HostCursorShows::Hidden) {
        out += "\x1b[?25l";  // a cursor the program hid stays hidden while it works
        cursorShown_ = HostCursorShows::Hidden;
    }
    cursorPlaced_ = show ? cursorShown_ == HostCursorShows::Shown && curRow_ == cursorRow && curCol_ == cursorCol
                         : cursorShown_ == HostCursorShows::Hidden;

    if (s.changes() != paintedChanges_ || &s != paintedScreen_) {
        int lastUsed = 0;
        for (int row = Screen::Rows; row >= 1 && lastUsed == 0; --row)
            for (int col = 1; col <= s.cols(); ++col)
                if (!blankCell(s.cell(col, row))) {
                    lastUsed = row;
                    break;
                }
        lastUsed_ = lastUsed;
    }
    paintedChanges_ = s.changes();
    paintedScreen_ = &s;
    paintedCursorCol_ = s.cursorCol();
    paintedCursorRow_ = s.cursorRow();
    paintedCursorVisible_ = s.cursorVisible;
    exitSeq_ = leave(lastUsed_, s.cursorCol(), s.cursorRow());
    return out;
}

// The fresh line below everything shown: below the last row in use, and below the
// cursor unless it already stands at the start of an empty row.
std::string Terminal::leave(int lastUsedRow, int cursorCol, int cursorRow) const {
    int row = std::max(lastUsedRow + 1, cursorCol > 1 ? cursorRow + 1 : cursorRow);
    int t = row > Screen::Rows ? mapRow(Screen::Rows) + 1 : mapRow(row);
    if (!tall() && row <= Screen::Rows && t > setup_.rows - pinned_) t = setup_.rows - pinned_ + 1;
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
    if (!tall() && viewTop_ > 1) {
        // The rows above the view go into the scrollback, so that the whole screen is
        // there to scroll back to once the program has ended.
        for (int row = 1; row < viewTop_; ++row) scrollOutAtTop(s.row(row), out);
        invalidate();
        out += paint(s);
    }
    out += exitSeq_;
    // Whatever comes next is not ours: start afresh if painting goes on.
    started_ = false;
    return out;
}

}  // namespace platform
