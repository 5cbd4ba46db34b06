// The presenter's real output fed into an independent terminal emulator (libvterm),
// whose cells must show the same glyphs and colours as the screen model.
#include <gtest/gtest.h>
#include <vterm.h>

#include <functional>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "Cp437.h"
#include "RowText.h"
#include "Screen.h"
#include "LineStream.h"
#include "Terminal.h"
#include "Transcript.h"

using platform::Cell;
using platform::ColourDepth;
using platform::Screen;
using platform::Terminal;
using platform::TerminalSetup;

namespace {

constexpr int sgrOrder[8] = {0, 4, 2, 6, 1, 5, 3, 7};
constexpr uint8_t vgaRgb[16][3] = {
    {0, 0, 0}, {0, 0, 170}, {0, 170, 0}, {0, 170, 170}, {170, 0, 0}, {170, 0, 170},
    {170, 85, 0}, {170, 170, 170}, {85, 85, 85}, {85, 85, 255}, {85, 255, 85},
    {85, 255, 255}, {255, 85, 85}, {255, 85, 255}, {255, 255, 85}, {255, 255, 255}};

class Emulator {
public:
    Emulator(int cols, int rows, bool boldIsBright = false) : cols_(cols) {
        vt_ = vterm_new(rows, cols);
        vterm_set_utf8(vt_, 1);
        screen_ = vterm_obtain_screen(vt_);
        static const VTermScreenCallbacks callbacks = {
            nullptr, nullptr, nullptr, &Emulator::prop, nullptr, nullptr, &Emulator::push, nullptr};
        vterm_screen_set_callbacks(screen_, &callbacks, this);
        vterm_screen_reset(screen_, 1);
        vterm_state_set_bold_highbright(vterm_obtain_state(vt_), boldIsBright);
    }
    ~Emulator() { vterm_free(vt_); }
    Emulator(const Emulator&) = delete;
    Emulator& operator=(const Emulator&) = delete;

    void feed(const std::string& bytes) { vterm_input_write(vt_, bytes.data(), bytes.size()); }

    VTermScreenCell at(int col, int row) const {  // 1-based
        VTermScreenCell c{};
        vterm_screen_get_cell(screen_, VTermPos{row - 1, col - 1}, &c);
        return c;
    }
    std::string rowText(int row) const {
        std::string line;
        for (int col = 1; col <= cols_; ++col) line += utf8(at(col, row).chars[0]);
        return trimmed(line);
    }
    // The colour as the emulator's palette shows it.
    VTermColor rgbOf(VTermColor c) const {
        vterm_screen_convert_color_to_rgb(screen_, &c);
        return c;
    }
    std::pair<int, int> cursor() const {  // col, row, 1-based
        VTermPos p;
        vterm_state_get_cursorpos(vterm_obtain_state(vt_), &p);
        return {p.col + 1, p.row + 1};
    }
    bool cursorVisible = true;
    std::vector<std::string> scrollback;

    static std::string utf8(uint32_t cp) { return platform::utf8Of(cp == 0 ? U' ' : cp); }
    static std::string trimmed(std::string s) {
        while (!s.empty() && s.back() == ' ') s.pop_back();
        return s;
    }

private:
    static int prop(VTermProp p, VTermValue* v, void* user) {
        if (p == VTERM_PROP_CURSORVISIBLE) static_cast<Emulator*>(user)->cursorVisible = v->boolean;
        return 1;
    }
    static int push(int cols, const VTermScreenCell* cells, void* user) {
        std::string line;
        for (int i = 0; i < cols; ++i) line += utf8(cells[i].chars[0]);
        static_cast<Emulator*>(user)->scrollback.push_back(trimmed(line));
        return 1;
    }
    int cols_;
    VTerm* vt_;
    VTermScreen* screen_;
};

// The VGA colour nearest to what the emulator shows.
int nearestVga(const VTermColor& c) {
    int best = 0, bestDistance = 1 << 30;
    for (int i = 0; i < 16; ++i) {
        int dr = c.rgb.red - vgaRgb[i][0], dg = c.rgb.green - vgaRgb[i][1], db = c.rgb.blue - vgaRgb[i][2];
        if (dr * dr + dg * dg + db * db < bestDistance) best = i, bestDistance = dr * dr + dg * dg + db * db;
    }
    return best;
}

// Every cell of the model against the emulator: glyph, foreground, background, blink.
// Returns the first difference, or "" when they agree.
std::string compare(const Screen& s, const Emulator& e, ColourDepth depth, int rowOffset = 0,
                    int cols = 80, int fromRow = 1, int toRow = 25) {
    const bool bright = s.brightBackgrounds();
    for (int row = fromRow; row <= toRow; ++row) {
        for (int col = 1; col <= cols; ++col) {
            Cell want = s.cell(col, row);
            VTermScreenCell got = e.at(col, row + rowOffset);
            char32_t glyph = platform::cp437ToUnicode(platform::plainChar(want.ch));  // a blank code shows as a space
            uint32_t shown = got.chars[0] == 0 ? U' ' : got.chars[0];
            std::string where = "col " + std::to_string(col) + " row " + std::to_string(row);
            if (shown != glyph) return where + ": glyph";
            if (static_cast<bool>(got.attrs.blink) != (platform::blinkOf(want.attr) && !bright)) return where + ": blink";
            uint8_t fg = platform::foregroundOf(want.attr);
            uint8_t bg = bright ? want.attr >> 4 : platform::backgroundOf(want.attr);
            if (depth == ColourDepth::TrueColour) {
                if (!VTERM_COLOR_IS_RGB(&got.fg) || got.fg.rgb.red != vgaRgb[fg][0] ||
                    got.fg.rgb.green != vgaRgb[fg][1] || got.fg.rgb.blue != vgaRgb[fg][2])
                    return where + ": foreground";
                if (!VTERM_COLOR_IS_RGB(&got.bg) || got.bg.rgb.red != vgaRgb[bg][0] ||
                    got.bg.rgb.green != vgaRgb[bg][1] || got.bg.rgb.blue != vgaRgb[bg][2])
                    return where + ": background";
            } else if (depth == ColourDepth::Colours256) {
                // One of the set's fixed colours (not the theme's first 16), nearest to the VGA's.
                for (auto [got256, want256, what] : {std::tuple(got.fg, fg, ": foreground"), std::tuple(got.bg, bg, ": background")})
                    if (!VTERM_COLOR_IS_INDEXED(&got256) || got256.indexed.idx < 16 || nearestVga(e.rgbOf(got256)) != want256)
                        return where + what;
            } else {
                int wantFg = (fg & 8) + sgrOrder[fg & 7];
                int gotFg = got.fg.indexed.idx + (got.attrs.bold && got.fg.indexed.idx < 8 ? 8 : 0);
                if (!VTERM_COLOR_IS_INDEXED(&got.fg) || gotFg != wantFg) return where + ": foreground";
                if (!VTERM_COLOR_IS_INDEXED(&got.bg) || got.bg.indexed.idx != (bg & 8) + sgrOrder[bg & 7])
                    return where + ": background";
            }
        }
    }
    return "";
}

// All 256 glyphs in all 256 attributes, one pass each.
void fillAllCodes(Screen& s, int shift) {
    for (int i = 0; i < 80 * 25; ++i)
        s.putCell(i % 80 + 1, i / 80 + 1, static_cast<uint8_t>(i + shift), static_cast<uint8_t>(i * 7 + shift));
}

// Hands the rows the cursor leaves, the scrolls and the erasures to a line stream, as the
// host machine does.
struct LineFeeds : platform::ScreenObserver {
    LineFeeds(Screen& s, platform::LineStream& ls) : s_(s), ls_(ls) { s.setObserver(this); }
    void lineLeft(int row) override { ls_.lineFeed(s_, row); }
    void windowScrolling() override { ls_.windowScrolling(s_); }
    void cellsErasing(int col, int row, int count) override { ls_.cellsErasing(s_, col, row, count); }
    void screenChanged() override {}
    void rowScrolledOff(const Cell*) override {}
    void bellRung() override {}
    Screen& s_;
    platform::LineStream& ls_;
};

}  // namespace

TEST(Terminal, EmulatorShowsTheScreensGlyphsAndColours) {
    struct Mode {
        const char* name;
        TerminalSetup setup;
        bool boldIsBright;
    };
    const Mode modes[] = {
        {"24-bit", {ColourDepth::TrueColour, false, 80, 25}, false},
        {"256 colours", {ColourDepth::Colours256, false, 80, 25}, false},
        {"16 colours", {ColourDepth::Sixteen, false, 80, 25}, false},
        {"16 colours, bright as bold", {ColourDepth::Sixteen, true, 80, 25}, true},
    };
    for (const Mode& m : modes) {
        SCOPED_TRACE(m.name);
        Screen s;
        Terminal t(m.setup);
        Emulator e(80, 25, m.boldIsBright);
        for (int shift : {0, 1, 128}) {
            fillAllCodes(s, shift);
            e.feed(t.paint(s));
            ASSERT_EQ(compare(s, e, m.setup.colours), "") << "shift " << shift;
        }
        // Random small changes exercise the partial repaints and colour changes.
        std::mt19937 rng(7);
        for (int round = 0; round < 60; ++round) {
            int n = static_cast<int>(rng() % 40) + 1;
            for (int i = 0; i < n; ++i) {
                int at = static_cast<int>(rng() % 2000);
                uint8_t attr = round % 3 == 0 ? 0x1F : static_cast<uint8_t>(rng());
                s.putCell(at % 80 + 1, at / 80 + 1, static_cast<uint8_t>(rng()), attr);
            }
            s.setCursorAbsolute(static_cast<int>(rng() % 80) + 1, static_cast<int>(rng() % 25) + 1);
            // Every other round as a frame while output flows, then the paint before a wait.
            if (round % 2) {
                e.feed(t.paint(s, Terminal::HostCursor::Anywhere));
                ASSERT_EQ(compare(s, e, m.setup.colours), "") << "round " << round;
            }
            e.feed(t.paint(s));
            ASSERT_EQ(compare(s, e, m.setup.colours), "") << "round " << round;
            ASSERT_EQ(e.cursor(), std::make_pair(s.cursorCol(), s.cursorRow()));
        }
    }
}

TEST(Terminal, BrightBackgroundsShowTheBlinkBitAsIntensity) {
    for (ColourDepth depth : {ColourDepth::TrueColour, ColourDepth::Colours256, ColourDepth::Sixteen}) {
        SCOPED_TRACE(int(depth));
        Screen s;
        Terminal t({depth, false, 80, 25});
        Emulator e(80, 25);
        fillAllCodes(s, 0);
        e.feed(t.paint(s));
        // The cells stay as they are; how they look changes, on every cell at once.
        for (bool on : {true, false, true}) {
            s.setBrightBackgrounds(on);
            e.feed(t.paint(s));
            ASSERT_EQ(compare(s, e, depth), "") << on;
        }
        std::mt19937 rng(3);
        for (int round = 0; round < 20; ++round) {
            for (int i = 0; i < 10; ++i) {
                int at = static_cast<int>(rng() % 2000);
                s.putCell(at % 80 + 1, at / 80 + 1, static_cast<uint8_t>(rng()), static_cast<uint8_t>(rng()));
            }
            e.feed(t.paint(s));
            ASSERT_EQ(compare(s, e, depth), "") << "round " << round;
        }
    }
    EXPECT_EQ(platform::sgrFor(0xCE, {ColourDepth::Sixteen, false, 80, 25}, true), "\x1b[0;93;101m");
    EXPECT_EQ(platform::sgrFor(0xCE, {ColourDepth::Sixteen, false, 80, 25}, false), "\x1b[0;5;93;41m");
    EXPECT_EQ(platform::sgrFor(0xF0, {ColourDepth::Mono, false, 80, 25}, true), "\x1b[0;7m");
}

// Brown, the colour a theme's palette gets most wrong, in each palette: the VGA's AA5500,
// the 256-colour set's AF5F00 (130), or the 16 colours' yellow.
TEST(Terminal, BrownInEachPalette) {
    const std::pair<ColourDepth, const char*> cases[] = {
        {ColourDepth::TrueColour, "\x1b[0;38;2;170;85;0;48;2;0;0;170m"},
        {ColourDepth::Colours256, "\x1b[0;38;5;130;48;5;19m"},
        {ColourDepth::Sixteen, "\x1b[0;33;44m"},
    };
    for (const auto& [depth, sgr] : cases) {
        SCOPED_TRACE(sgr + 2);
        EXPECT_EQ(platform::sgrFor(0x16, {depth, false, 80, 25}), sgr);
        Screen s;
        s.putCell(5, 3, 'B', 0x16);
        EXPECT_NE(Terminal({depth, false, 80, 25}).paint(s).find(std::string(sgr).substr(4)), std::string::npos);
    }
}

TEST(Terminal, OneChangedCellCostsAFewBytes) {
    for (ColourDepth depth : {ColourDepth::TrueColour, ColourDepth::Colours256, ColourDepth::Sixteen}) {
        SCOPED_TRACE(int(depth));
        Screen s;
        fillAllCodes(s, 3);
        Terminal t({depth, false, 80, 25});
        Emulator e(80, 25);
        e.feed(t.paint(s));
        EXPECT_EQ(t.paint(s), "");  // nothing changed, nothing sent
        // The dearest cell: a three-byte glyph in a colour unlike its neighbours', far
        // from the cursor.
        s.setCursorAbsolute(1, 1);
        e.feed(t.paint(s));
        s.putCell(77, 23, 0xDB, 0xFE);
        std::string bytes = t.paint(s);
        EXPECT_LT(bytes.size(), 64u) << bytes.size();
        e.feed(bytes);
        EXPECT_EQ(compare(s, e, depth), "");
        EXPECT_EQ(e.cursor(), std::make_pair(1, 1));
        // While output flows there is no move back: the cursor stays after the cell until
        // the paint before a wait, which alone sends the move.
        s.putCell(3, 20, 0xDB, 0xF4);  // a foreground unlike the last cell's
        bytes = t.paint(s, Terminal::HostCursor::Anywhere);
        EXPECT_LE(bytes.size(), depth == ColourDepth::Sixteen ? 16u : depth == ColourDepth::Colours256 ? 24u : 40u) << bytes.size();
        e.feed(bytes);
        EXPECT_EQ(compare(s, e, depth), "");
        EXPECT_EQ(e.cursor(), std::make_pair(4, 20));
        EXPECT_EQ(t.paint(s, Terminal::HostCursor::Anywhere), "");
        e.feed(t.paint(s));
        EXPECT_EQ(e.cursor(), std::make_pair(1, 1));
        EXPECT_EQ(t.paint(s), "");
    }
}

TEST(Terminal, WholeScreenScrollsKeepTheirRowsInTheScrollback) {
    Screen s;
    Terminal t({ColourDepth::Sixteen, false, 80, 25});
    Emulator e(80, 25);
    std::vector<std::string> scrolledOff;
    for (int i = 1; i <= 40; ++i) {
        if (s.cursorRow() == 25) scrolledOff.push_back(platform::rowText(s, 1));
        s.write("line " + std::to_string(i) + "\r\n");
        if (i % 3 != 0) e.feed(t.paint(s));  // some scrolls come two at a time
    }
    e.feed(t.paint(s));
    EXPECT_EQ(compare(s, e, ColourDepth::Sixteen), "");
    // The first paint pushes the row the terminal's cursor stood on; then our rows follow.
    ASSERT_EQ(scrolledOff.size(), 16u);
    ASSERT_EQ(e.scrollback.size(), 1 + scrolledOff.size());
    EXPECT_EQ(std::vector<std::string>(e.scrollback.begin() + 1, e.scrollback.end()), scrolledOff);
}

TEST(Terminal, TallTerminalShowsScrolledRowsAboveTheScreen) {
    Screen s;
    Terminal t({ColourDepth::TrueColour, false, 80, 40});
    Emulator e(80, 40);
    for (int i = 1; i <= 30; ++i) {
        s.write("line " + std::to_string(i) + "\r\n");
        e.feed(t.paint(s));
    }
    // 30 lines and the cursor's row: 6 rows scrolled off the model, still on the terminal.
    for (int i = 1; i <= 30; ++i) EXPECT_EQ(e.rowText(i), "line " + std::to_string(i));
    EXPECT_EQ(compare(s, e, ColourDepth::TrueColour, 6), "");
    for (int i = 31; i <= 50; ++i) {
        s.write("line " + std::to_string(i) + "\r\n");
        e.feed(t.paint(s));
    }
    EXPECT_EQ(compare(s, e, ColourDepth::TrueColour, 15), "");
    // 51 rows in all on a terminal of 40: 11 went on into the scrollback.
    EXPECT_EQ(e.rowText(1), "line 12");
    EXPECT_EQ(e.scrollback.back(), "line 11");
}

TEST(Terminal, SmallTerminalIsClippedAndFollowsTheCursor) {
    Screen s;
    Terminal t({ColourDepth::Sixteen, false, 60, 20});
    Emulator e(60, 20);
    fillAllCodes(s, 5);
    s.setCursorAbsolute(10, 3);
    e.feed(t.paint(s));
    EXPECT_EQ(compare(s, e, ColourDepth::Sixteen, 0, 60, 1, 20), "");
    s.setCursorAbsolute(70, 25);
    e.feed(t.paint(s));
    EXPECT_EQ(compare(s, e, ColourDepth::Sixteen, -5, 60, 6, 25), "");
    EXPECT_EQ(e.cursor(), std::make_pair(60, 20));
    // Shrunk to 20x5: the five rows up to the cursor's, cut at column 20.
    t.resize(20, 5);
    Emulator tiny(20, 5);
    tiny.feed(t.paint(s));
    EXPECT_EQ(compare(s, tiny, ColourDepth::Sixteen, -20, 20, 21, 25), "");
    EXPECT_EQ(tiny.cursor(), std::make_pair(20, 5));
}

// After a resize the host has rewrapped its lines: text it left beside or below the
// screen must not stay next to the repainted cells.
TEST(Terminal, ResizeWipesWhatTheHostLeftAroundTheScreen) {
    Screen s;
    fillAllCodes(s, 9);
    Terminal t({ColourDepth::Sixteen, false, 100, 30});
    Emulator e(100, 30);
    e.feed(t.paint(s));
    e.feed("\x1b[3;90Hstale\x1b[28;5Hstale");
    t.resize(100, 30);
    e.feed(t.paint(s));
    EXPECT_EQ(compare(s, e, ColourDepth::Sixteen), "");
    EXPECT_EQ(e.rowText(3), platform::rowText(s, 3));
    EXPECT_EQ(e.rowText(28), "");
}

TEST(Terminal, FinishLeavesTheCursorOnAFreshLineBelowTheOutput) {
    struct ExitCase {
        const char* name;
        std::function<void(Screen&)> draw;
        int rows;
        int wantRow;  // the emulator's cursor row after finish
    };
    const ExitCase cases[] = {
        {"cursor at the start of an empty row", [](Screen& s) { s.write("hello\r\n"); }, 25, 2},
        {"cursor after a prompt", [](Screen& s) { s.write("Push Enter: "); }, 25, 2},
        {"output below the cursor",
         [](Screen& s) {
             s.write("a\r\nb\r\nc\r\n");
             s.gotoXY(5, 2);
         },
         25, 4},
        {"last row in use scrolls the terminal", [](Screen& s) { s.putCell(1, 25, 'e', 7); }, 25, 25},
        {"tall terminal", [](Screen& s) { s.putCell(1, 25, 'e', 7); }, 30, 26},
        {"coloured blanks count as output", [](Screen& s) { s.putCell(3, 3, ' ', 0x40); }, 25, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Screen s;
        c.draw(s);
        Terminal t({ColourDepth::TrueColour, false, 80, c.rows});
        Emulator e(80, c.rows);
        e.feed(t.paint(s));
        size_t before = e.scrollback.size();
        e.feed(t.finish(s));
        EXPECT_EQ(e.cursor(), std::make_pair(1, c.wantRow));
        EXPECT_TRUE(e.cursorVisible);
        if (c.wantRow == 25 && c.rows == 25) {
            EXPECT_EQ(e.scrollback.size(), before + 1);
        }
        // The shell's text comes in the terminal's own colours.
        e.feed("$");
        VTermScreenCell prompt = e.at(1, c.wantRow);
        EXPECT_TRUE(VTERM_COLOR_IS_DEFAULT_FG(&prompt.fg));
        EXPECT_TRUE(VTERM_COLOR_IS_DEFAULT_BG(&prompt.bg));
    }
}

TEST(Terminal, HiddenCursorAndMonochrome) {
    Screen s;
    Terminal t({ColourDepth::Mono, false, 80, 25});
    Emulator e(80, 25);
    s.putCell(1, 1, 'R', 0x70);
    s.putCell(2, 1, 'B', 0x0F);
    s.putCell(3, 1, 'U', 0x01);
    s.putCell(4, 1, 'K', 0x87);
    s.putCell(5, 1, 'H', 0x00);
    s.cursorVisible = false;
    e.feed(t.paint(s));
    EXPECT_FALSE(e.cursorVisible);
    EXPECT_TRUE(e.at(1, 1).attrs.reverse);
    EXPECT_TRUE(e.at(2, 1).attrs.bold);
    EXPECT_EQ(e.at(3, 1).attrs.underline, 1u);
    EXPECT_TRUE(e.at(4, 1).attrs.blink);
    EXPECT_EQ(e.rowText(1), "RBUK");  // black on black shows nothing
    for (int col = 1; col <= 5; ++col) {
        VTermScreenCell c = e.at(col, 1);
        EXPECT_TRUE(VTERM_COLOR_IS_DEFAULT_FG(&c.fg));
    }
    s.cursorVisible = true;
    e.feed(t.paint(s));
    EXPECT_TRUE(e.cursorVisible);
}

TEST(TextTranscript, PlainLinesWithoutEscapes) {
    Screen s;
    platform::TextTranscript tx;
    std::string out;
    for (int i = 1; i <= 27; ++i) {
        s.setAttribute(static_cast<uint8_t>(0x10 + i % 8));
        s.write("row " + std::to_string(i) + "  \r\n");
        out += tx.update(s);
    }
    s.write("\xc9\xcd\xbb");
    out += tx.finish(s);
    std::string want;
    for (int i = 1; i <= 27; ++i) want += "row " + std::to_string(i) + "\n";
    EXPECT_EQ(out, want + "╔═╗\n");
}

// Codes 0 and 255 are blank cells, as a space is, in every text form of the screen: the
// dump the goldens hold, the transcript of a pipe, the line stream and the terminal.
TEST(BlankCells, OneReadingInEveryTextForm) {
    Screen s;
    const uint8_t row1[] = {'A', 255, 255};
    const uint8_t row2[] = {255, 'B', 0, 'C', 0, 255, ' '};
    for (size_t i = 0; i < sizeof row1; ++i) s.putCell(static_cast<int>(i) + 1, 1, row1[i], 0x07);
    for (size_t i = 0; i < sizeof row2; ++i) s.putCell(static_cast<int>(i) + 1, 2, row2[i], 0x07);
    s.setCursorAbsolute(1, 3);
    const std::string rows = "A\n B C\n";
    EXPECT_EQ(platform::dumpText(s), rows + std::string(23, '\n'));
    EXPECT_EQ(platform::TextTranscript().finish(s), rows);
    EXPECT_EQ(platform::LineStream().finish(s), rows);
    Terminal t({ColourDepth::Sixteen, false, 80, 25});
    std::string painted = t.paint(s);
    EXPECT_EQ(painted.find("\xc2\xa0"), std::string::npos);  // no no-break space
    Emulator e(80, 25);
    e.feed(painted);
    EXPECT_EQ(e.rowText(1), "A");
    EXPECT_EQ(e.rowText(2), " B C");
}

namespace {

// Everything the emulator holds, scrollback first, without blank lines.
std::vector<std::string> allLines(const Emulator& e, int rows) {
    std::vector<std::string> lines;
    for (const std::string& l : e.scrollback)
        if (!l.empty()) lines.push_back(l);
    for (int r = 1; r <= rows; ++r)
        if (!e.rowText(r).empty()) lines.push_back(e.rowText(r));
    return lines;
}

// A window of whole rows from row 1 down to bottom, with "STATUS n" on each row n below
// it, as a door's status line; answers those texts, top first.
std::vector<std::string> statusUnderWindow(Screen& s, int bottom) {
    std::vector<std::string> status;
    for (int row = bottom + 1; row <= 25; ++row) {
        status.push_back("STATUS " + std::to_string(row));
        for (size_t i = 0; i < status.back().size(); ++i)
            s.putCell(static_cast<int>(i) + 1, row, static_cast<uint8_t>(status.back()[i]), 0x1F);
    }
    s.setWindow(1, 1, 80, bottom);
    return status;
}

}  // namespace

// However many rows scroll between two paints, each reaches the terminal once, in order,
// as it was when it scrolled (not as the last paint had seen it); with the whole screen
// scrolling, or a window of whole rows from row 1 above a status line, which stays on the
// terminal's last rows.
TEST(Terminal, EveryScrolledRowReachesTheTerminalOnceAndInOrder) {
    struct Case {
        const char* name;
        int rows;
        int paintEvery;  // lines between paints; 0: only at the end
        int windowBottom = 25;
    };
    const Case cases[] = {
        {"25 rows, a paint per line", 25, 1},
        {"25 rows, a paint every 7 lines", 25, 7},
        {"25 rows, one paint at the end", 25, 0},
        {"40 rows, a paint every 13 lines", 40, 13},
        {"40 rows, one paint at the end", 40, 0},
        {"24 rows, a paint every 5 lines", 24, 5},
        {"24 rows, one paint at the end", 24, 0},
        {"25 rows, window of 24, a paint per line", 25, 1, 24},
        {"25 rows, window of 24, a paint every 7 lines", 25, 7, 24},
        {"25 rows, window of 23, one paint at the end", 25, 0, 23},
        {"40 rows, window of 24, a paint every 13 lines", 40, 13, 24},
        {"24 rows, window of 24, a paint per line", 24, 1, 24},
        {"24 rows, window of 24, a paint every 5 lines", 24, 5, 24},
        {"24 rows, window of 23, one paint at the end", 24, 0, 23},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Screen s;
        Terminal t({ColourDepth::Sixteen, false, 80, c.rows});
        Emulator e(80, c.rows);
        std::vector<std::string> status = statusUnderWindow(s, c.windowBottom);
        // A banner painted first, then cleared: rows that scroll later must not show it.
        s.write("BANNER");
        e.feed(t.paint(s));
        s.clearWindow();
        std::vector<std::string> want;
        for (int i = 1; i <= 60; ++i) {
            s.setAttribute(static_cast<uint8_t>(i % 2 ? 0x1E : 0x07));
            s.write("line " + std::to_string(i));
            want.push_back("line " + std::to_string(i));
            if (i < 60) s.write("\r\n");
            if (c.paintEvery && i % c.paintEvery == 0) {
                e.feed(t.paint(s));
                for (size_t k = 0; k < status.size() && c.rows <= 25; ++k)
                    EXPECT_EQ(e.rowText(c.rows - static_cast<int>(status.size() - 1 - k)), status[k]) << "line " << i;
            }
        }
        e.feed(t.paint(s));
        if (c.rows >= 25) {
            EXPECT_EQ(compare(s, e, ColourDepth::Sixteen, c.rows - 25), "");
        }
        EXPECT_EQ(e.cursor().second, c.rows - static_cast<int>(status.size()));
        // At the end the whole screen is there, on a short terminal too.
        e.feed(t.finish(s));
        std::vector<std::string> got = allLines(e, c.rows);
        if (!got.empty() && got.front() == "BANNER") got.erase(got.begin());
        want.insert(want.end(), status.begin(), status.end());
        EXPECT_EQ(got, want);
    }
}

// Rows kept past what the screen holds: more than a screenful between paints.
TEST(Terminal, RowsScrolledBeforeTheFirstPaintComeFirst) {
    Screen s;
    for (int i = 1; i <= 40; ++i) s.write("row " + std::to_string(i) + "\r\n");
    Terminal t({ColourDepth::TrueColour, false, 80, 25});
    Emulator e(80, 25);
    e.feed(t.paint(s));
    std::vector<std::string> want;
    for (int i = 1; i <= 40; ++i) want.push_back("row " + std::to_string(i));
    EXPECT_EQ(allLines(e, 25), want);
}

// On a terminal shorter than the screen, the rows below the text window (a door's status
// line) keep the last rows of the terminal, and the cursor's row is shown above them.
TEST(Terminal, ShortTerminalKeepsTheStatusLineAndTheCursorsRow) {
    struct Case {
        const char* name;
        int rows;
        int windowBottom;
        int lines;  // written in the window
    };
    const Case cases[] = {
        {"80x24, status on 25 under a window of 23", 24, 23, 30},
        {"80x24, cursor near the top", 24, 23, 3},
        {"80x24, status on 24 and 25", 24, 22, 40},
        {"80x20, status on 25", 20, 24, 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Screen s;
        Terminal t({ColourDepth::Sixteen, false, 80, c.rows});
        Emulator e(80, c.rows);
        statusUnderWindow(s, c.windowBottom);
        for (int i = 1; i <= c.lines; ++i) {
            s.write("\r\ntext " + std::to_string(i));
            e.feed(t.paint(s));
        }
        int pinned = 25 - c.windowBottom;
        for (int k = 0; k < pinned; ++k)
            EXPECT_EQ(e.rowText(c.rows - k), "STATUS " + std::to_string(25 - k));
        auto [col, row] = e.cursor();
        EXPECT_EQ(col, s.cursorCol());
        EXPECT_LE(row, c.rows - pinned);
        EXPECT_EQ(e.rowText(row), platform::rowText(s, s.cursorRow()));
        EXPECT_EQ(compare(s, e, ColourDepth::Sixteen, row - s.cursorRow(), 80, s.cursorRow() - row + 1,
                          s.cursorRow()),
                  "");
    }
}

TEST(LineStream, TextAsItIsWrittenWithPromptsAndEdits) {
    Screen s;
    platform::LineStream ls;
    LineFeeds feeds(s, ls);
    s.setWindow(1, 1, 80, 23);  // a status line below never scrolls
    std::string out;
    for (int i = 1; i <= 30; ++i) s.write("line " + std::to_string(i) + "\r\n");
    out += ls.take(s, false);
    s.write("Name: ");
    out += ls.take(s, true);  // the wait for the answer
    s.write("Bob");
    out += ls.take(s, true);
    s.write("\b \b");  // rubbed out on the screen: rubbed out on the terminal
    s.teletype(8);
    out += ls.take(s, true);
    s.write("x\r\n");
    s.write("Progress 10%");
    out += ls.take(s, true);
    s.write("\rProgress 20%\r\n");
    out += ls.take(s, true);
    s.write("Push Enter: ");
    out += ls.take(s, true);
    s.clearWindow();  // a new screen, drawn from the top
    s.write("Menu\r\n");
    out += ls.take(s, true);
    std::string want;
    for (int i = 1; i <= 30; ++i) want += "line " + std::to_string(i) + "\n";
    want += "Name: Bob\b \b\b \bx\nProgress 10%\rProgress 20%\nPush Enter: \nMenu\n";
    EXPECT_EQ(out, want);
}

// At the end the shell's prompt comes back on a fresh line, also after a prompt that was
// already shown before a wait, and not below a line that is already ended.
TEST(LineStream, FinishEndsTheLastRowOnce) {
    struct Case {
        const char* name;
        const char* beforeWait;  // shown while the program waits
        const char* afterWait;
        const char* want;
    };
    const Case cases[] = {
        {"prompt shown before a wait", "Press a key: ", "", "Press a key: \n"},
        {"text not yet shown", "", "Done", "Done\n"},
        {"ended line", "bye", "\r\n", "bye\n"},
        {"row rubbed out to its start", "ab", "\b\b  \b\b", "ab\b \b\b \b"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Screen s;
        platform::LineStream ls;
        LineFeeds feeds(s, ls);
        s.write(c.beforeWait);
        std::string out = ls.take(s, true);
        s.write(c.afterWait);
        out += ls.finish(s);
        EXPECT_EQ(out, c.want);
    }
}

// A screen drawn by cursor moves reaches a dumb terminal at the next wait as a pipe gets
// it: its rows in order, the empty ones between them kept, then the prompt. What is out
// already, by a line feed or at an earlier wait, is not written again; a row drawn anew
// is, also after the screen was cleared and drawn the same.
TEST(LineStream, RowsDrawnByCursorMovesGoOutAtTheWait) {
    Screen s;
    platform::LineStream ls;
    LineFeeds feeds(s, ls);
    auto at = [&](int col, int row, const char* text) {
        s.setCursorAbsolute(col, row);
        s.write(text);
    };
    std::string out;
    s.write("Title\r\n");
    at(30, 3, "Menu");
    at(1, 5, "A) Art");
    at(1, 6, "B) Bye");
    at(1, 25, "status");
    at(1, 8, "Choice: ");
    out += ls.take(s, true);
    EXPECT_EQ(out, "Title\n\n" + std::string(29, ' ') + "Menu\n\nA) Art\nB) Bye\nstatus\nChoice: ");
    out.clear();

    s.write("A");
    at(1, 6, "B) Bin");  // one row changed while the choice was typed
    at(10, 8, "");
    out += ls.take(s, true);
    EXPECT_EQ(out, "A\nB) Bin\n") << "the open line ended, the changed row, the prompt row already out";
    out.clear();

    s.write("\r\n");  // a line feed through the prompt row, out as it stands
    at(1, 5, "\r\n");  // and through a row out at an earlier wait
    out += ls.take(s, true);
    EXPECT_EQ(out, "");

    s.clearWindow();
    s.write("Title\r\n");
    at(1, 5, "A) Art");
    at(1, 7, "More? ");
    out += ls.take(s, true);
    s.write("y");
    out += ls.finish(s);
    EXPECT_EQ(out, "Title\n\n\n\nA) Art\nMore? y\n");
}

// Rows scrolled off the top that were drawn, not written, still reach the host once, in
// order; the record moves with a scroll inside a window beside a column that stays.
TEST(LineStream, ScrolledRowsKeepTheirRecord) {
    Screen s;
    platform::LineStream ls;
    LineFeeds feeds(s, ls);
    std::string out;
    s.putCell(1, 1, 'X', 7);  // drawn, never waited on
    s.setCursorAbsolute(1, 25);
    s.write("a\r\nb\r\n");
    out += ls.take(s, true);
    EXPECT_EQ(out, "X\na\nb\n");
    out.clear();

    s.clearWindow();
    s.putCell(1, 10, '|', 7);  // a border beside the window
    s.setWindow(2, 5, 80, 10);
    for (int i = 1; i <= 8; ++i) s.write("row " + std::to_string(i) + "\r\n");
    out += ls.take(s, true);
    EXPECT_EQ(out, " row 1\n row 2\n row 3\n row 4\n row 5\n|row 6\n|row 7\n|row 8\n");
}

// A status clock ticking while the cursor waits elsewhere: the cursor comes back with the
// terminal's saved cursor where that is shorter, and the colours stay right afterwards.
TEST(Terminal, SmallChangesAwayFromTheCursorStayCheapAndRight) {
    for (ColourDepth depth : {ColourDepth::TrueColour, ColourDepth::Sixteen}) {
        Screen s;
        fillAllCodes(s, 11);
        s.setCursorAbsolute(12, 14);
        Terminal t({depth, false, 80, 25});
        Emulator e(80, 25);
        e.feed(t.paint(s));
        for (int tick = 0; tick < 12; ++tick) {
            SCOPED_TRACE(tick);
            s.putCell(79, 25, static_cast<uint8_t>('0' + tick % 10), 0x1F);
            if (tick % 4 == 3) s.putCell(3, 2, 0xDB, static_cast<uint8_t>(0x40 + tick));  // and a colour of its own
            std::string bytes = t.paint(s);
            if (tick % 4 == 1 || tick % 4 == 2) {  // the pen already the clock's colour
                EXPECT_LE(bytes.size(), 16u);
            }
            e.feed(bytes);
            ASSERT_EQ(compare(s, e, depth), "");
            ASSERT_EQ(e.cursor(), std::make_pair(12, 14));
        }
    }
}
