/*
 * Drives the in-memory text screen through its window, cursor, attribute and scrolling, and reads
 * the outcome back from its cells, its kept rows and its observer. Each case starts on a fresh
 * Screen, 80 by 25 unless a width is given, so nothing carries over between cases. Columns and
 * rows count from 1, and cursorX and cursorY are relative to the window. Kept rows are numbered
 * from 0 by the order in which they left the screen, which is why row n of a numbered run holds
 * the text "r" and n + 1.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "RowText.h"
#include "Screen.h"

using platform::Screen;

namespace {

struct TeletypeCase {
    const char* name;
    int left, top, right, bottom;  // window
    std::string text;
    const char* rows;  // expected dump of the first rows, '|' between rows
    int curX, curY;    // window-relative cursor after the text
};

// rowText leaves out trailing blanks, so an empty row adds nothing but its bar: "AB|" means AB on
// row 1 and an empty row 2.
std::string firstRows(const Screen& s, int n) {
    std::string out;
    for (int r = 1; r <= n; ++r) out += (r > 1 ? "|" : "") + platform::rowText(s, r);
    return out;
}

}  // namespace

// Setting the window puts the cursor in its top left cell, where each text begins. In the last
// case "abc" fills row 1 of a 3 by 2 window and "def" row 2; the wrap after the f happens at once
// and scrolls, leaving "def" on row 1 and the cursor at 1, 2. Code 0 among the other controls is a
// blank that rowText cuts off, so only the cursor at column 5 shows that it took a cell.
TEST(Screen, TeletypeWindowAndScrollRules) {
    const TeletypeCase cases[] = {
        {"plain text", 1, 1, 80, 25, "AB", "AB|", 3, 1},
        {"CR returns to the window's first column", 1, 1, 80, 25, "ABC\rx", "xBC|", 2, 1},
        {"LF keeps the column", 1, 1, 80, 25, "AB\nC", "AB|  C", 4, 2},
        {"BS stops at the left edge", 1, 1, 80, 25, "\b\bA\b\bB", "B|", 2, 1},
        {"bell writes nothing", 1, 1, 80, 25, "A\aB", "AB|", 3, 1},
        {"other controls are glyphs", 1, 1, 80, 25, std::string("\x01\x1b\x1a\x00", 4),
         "☺←→|", 5, 1},
        {"wrap at the right edge is immediate", 1, 1, 80, 25, std::string(80, 'x'),
         "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx|", 1, 2},
        {"window: wrap and CR at its own edges", 11, 1, 14, 3, "ABCDEF\rG",
         "          ABCD|          GF|", 2, 2},
        {"window scrolls at its bottom", 1, 1, 80, 2, "1\r\n2\r\n3", "2|3|", 2, 2},
        {"writing the window's last cell scrolls", 1, 1, 3, 2, "abcdef", "def||", 1, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Screen s;
        s.setWindow(c.left, c.top, c.right, c.bottom);
        s.write(c.text);
        int n = 1;
        for (const char* p = c.rows; *p; ++p) n += *p == '|';
        EXPECT_EQ(firstRows(s, n), c.rows);
        EXPECT_EQ(s.cursorX(), c.curX);
        EXPECT_EQ(s.cursorY(), c.curY);
    }
}

TEST(Screen, CursorOutsideWindowIsIgnored) {
    Screen s;
    s.setWindow(1, 1, 80, 23);
    s.gotoXY(10, 5);
    s.gotoXY(10, 25);  // row 25 lies outside the window
    EXPECT_EQ(s.cursorX(), 10);
    EXPECT_EQ(s.cursorY(), 5);
    // Column 0 is dropped, not clamped: clamping would move the cursor to column 1.
    s.gotoXY(0, 1);
    EXPECT_EQ(s.cursorX(), 10);
    s.setWindow(5, 5, 4, 4);  // invalid: ignored, cursor kept
    EXPECT_EQ(s.cursorY(), 5);
}

TEST(Screen, ClearsUseCurrentAttributeAndScrolledRowsTakeIt) {
    Screen s;
    s.setWindow(1, 1, 80, 2);
    s.write("hello");
    s.setAttribute(0x1F);
    s.clearWindow();
    EXPECT_EQ(s.cursorX(), 1);
    // The dump counts columns from 0, unlike cell(). The 28 characters are two full rows and the
    // start of row 3, cut before its attribute.
    EXPECT_EQ(platform::dumpAttributes(s).substr(0, 28), "r1 0-79:1F\nr2 0-79:1F\nr3 0-7");
    s.setAttribute(0x4E);
    s.write("ab\b\b");
    s.clearToEndOfLine();
    EXPECT_EQ(platform::rowText(s, 1), "");
    EXPECT_EQ(s.cell(80, 1).attr, 0x4E);
    EXPECT_EQ(s.cell(1, 3).attr, 0x07);  // outside the window untouched
    s.setAttribute(0x2A);
    // The cursor is on row 1 of a two-row window, so the first line feed only moves down and the
    // second scrolls. The fresh row 2 takes 2A, not the 1F it had.
    s.write("\n\n");
    EXPECT_EQ(s.cell(1, 2).attr, 0x2A);
    s.setForeground(12);
    EXPECT_EQ(s.attribute(), 0x2C);
    // Adding 128 sets the blink bit too: background 2 stays, 12 is C, and 2C becomes AC.
    s.setForeground(12 + 128);
    EXPECT_EQ(s.attribute(), 0xAC);
}

TEST(Screen, PutCellIgnoresWindowCursorAndRange) {
    Screen s;
    s.setWindow(1, 1, 80, 23);
    s.putCell(80, 25, 0xDB, 0x1E);
    s.putCell(81, 25, 'x', 7);
    s.putCell(1, 26, 'x', 7);
    EXPECT_EQ(platform::rowText(s, 25), std::string(79, ' ') + "█");
    EXPECT_EQ(s.cursorX(), 1);
}

// A row kept for the host is one that left the screen: row 1 of a window of whole rows.
// Any other window's top row stays on the screen.
TEST(Screen, KeepsRowsThatLeaveTheScreenAtItsTop) {
    struct Case {
        const char* name;
        int left, top, right, bottom;
        bool kept;
        uint64_t fullScreen;  // of the 3 scrolls, those of the whole screen
    };
    const Case cases[] = {
        {"whole screen", 1, 1, 80, 25, true, 3},
        {"rows 1-24 above a status line", 1, 1, 80, 24, true, 0},
        {"row 1 alone", 1, 1, 80, 1, true, 0},
        {"below a top row", 1, 2, 80, 25, false, 0},
        {"short of the left edge", 2, 1, 80, 25, false, 0},
        {"short of the right edge", 1, 1, 79, 24, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Screen s;
        s.putCell(1, 25, 'S', 0x1F);
        s.setWindow(c.left, c.top, c.right, c.bottom);
        int height = c.bottom - c.top + 1;
        // Of the height + 2 line feeds, height - 1 only move down and the last 3 scroll, so the
        // rows that leave are r1, r2 and r3. With 25 rows, 24 of the 27 move down.
        for (int i = 1; i <= height + 2; ++i) s.write("r" + std::to_string(i) + "\r\n");
        EXPECT_EQ(s.fullScreenScrolls(), c.fullScreen);
        ASSERT_EQ(s.rowsScrolledOff(), c.kept ? 3u : 0u);
        if (!c.kept) {
            EXPECT_EQ(s.scrolledRow(0), nullptr);
            continue;
        }
        for (uint64_t n = 0; n < 3; ++n) {
            const platform::Cell* row = s.scrolledRow(n);
            std::string text;
            for (int col = 0; col < Screen::Cols && row[col].ch != ' '; ++col) text += static_cast<char>(row[col].ch);
            EXPECT_EQ(text, "r" + std::to_string(n + 1));
        }
        EXPECT_EQ(s.scrolledRow(3), nullptr);
        if (c.bottom < 25) {
            EXPECT_EQ(s.cell(1, 25), (platform::Cell{'S', 0x1F}));
        }
    }
}

// Long runs of scrolls: every row on the screen and every kept row in its place, the
// rows outside the window untouched, whatever the window.
TEST(Screen, ManyScrollsKeepRowsInOrder) {
    struct Case {
        const char* name;
        int left, top, right, bottom;
    };
    const Case cases[] = {
        {"whole screen", 1, 1, 80, 25},
        {"rows 1-24 above a status line", 1, 1, 80, 24},
        {"rows 1-20 above five rows", 1, 1, 80, 20},
        {"rows 3-25", 1, 3, 80, 25},
        {"columns 1-40", 1, 1, 40, 25},
    };
    const int lines = 1000;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Screen s;
        // A different letter at the end of each row, b to z. Rows outside the window must keep
        // theirs, and so must rows inside one that stops short of column 80.
        for (int r = 1; r <= 25; ++r) s.putCell(80, r, 'a' + r, 0x1F);
        s.setWindow(c.left, c.top, c.right, c.bottom);
        for (int i = 1; i <= lines; ++i) s.write("r" + std::to_string(i) + "\r\n");
        const int height = c.bottom - c.top + 1;
        for (int r = 1; r <= 25; ++r) {
            std::string expected;
            // The last line feed leaves the bottom row empty, so the 1000 lines end one row above
            // it. With 25 rows, 976 have scrolled off and the top row shows r977: 1000 - 25 + 1 +
            // 0 + 1.
            if (r >= c.top && r < c.bottom) expected = "r" + std::to_string(lines - height + 1 + (r - c.top) + 1);
            if (r < c.top || r > c.bottom || c.right < 80) {
                expected.resize(79, ' ');
                expected += static_cast<char>('a' + r);
            }
            EXPECT_EQ(platform::rowText(s, r), expected) << "row " << r;
        }
        if (c.top == 1 && c.right == 80) {
            ASSERT_EQ(s.rowsScrolledOff(), static_cast<uint64_t>(lines - height + 1));
            // Only the newest ScrollStore rows are still held. The subtraction is unsigned, so the
            // run has to scroll off at least that many or the loop would start at a huge number.
            for (uint64_t n = s.rowsScrolledOff() - Screen::ScrollStore; n < s.rowsScrolledOff(); ++n) {
                const platform::Cell* row = s.scrolledRow(n);
                ASSERT_NE(row, nullptr);
                std::string text;
                for (int col = 0; col < 10 && row[col].ch != ' '; ++col) text += static_cast<char>(row[col].ch);
                EXPECT_EQ(text, "r" + std::to_string(n + 1));
            }
        }
    }
}

// The observer hears of a write once it is done, whole: each operation alone, a batch once
// at its end; inside a batch only when kept rows would be lost by the next scroll.
TEST(Screen, ReportsEachWriteOnceItIsDone) {
    struct Recorder : platform::ScreenObserver {
        Screen& s;
        std::vector<std::string> rowOne;  // row 1 at each report
        uint64_t mostUntaken = 0, rowsOff = 0;
        int bells = 0;
        explicit Recorder(Screen& screen) : s(screen) { s.setObserver(this); }
        void screenChanged() override {
            rowOne.push_back(platform::rowText(s, 1));
            // Read before scrollsTaken() below, which marks the kept rows as taken; afterwards the
            // count would say nothing about how close they came to being lost.
            mostUntaken = std::max(mostUntaken, s.rowsNotTaken());
            s.scrollsTaken();
        }
        void lineLeft(int) override {}
        void rowScrolledOff(const platform::Cell*) override { ++rowsOff; }
        void bellRung() override { ++bells; }
    };
    Screen s;
    Recorder seen(s);
    s.putCell(1, 1, 'a', 7);
    s.write("bcd\a");
    s.gotoXY(1, 1);  // the cursor alone changes no cell
    {
        // The batch ends, and reports, when piece leaves this scope. Inside it row 1 goes from
        // "bcd" to "ecd", "efd" and "e", and only the last may be seen.
        Screen::Batch piece(s);
        s.glyph('e');
        s.putCell(2, 1, 'f', 7);
        s.clearToEndOfLine();
    }
    EXPECT_EQ(seen.rowOne, (std::vector<std::string>{"a", "bcd", "e"}));
    EXPECT_EQ(seen.bells, 1);

    seen.rowOne.clear();
    {
        Screen::Batch piece(s);
        // The first 24 line feeds move down and the other 1176 scroll. Rows 0 to 1175 are gone at
        // the end, which leaves "row 1176" on top.
        for (int i = 0; i < 1200; ++i) s.write("row " + std::to_string(i) + "\r\n");
    }
    EXPECT_EQ(seen.rowsOff, 1200u - 24u);
    EXPECT_LE(seen.mostUntaken, uint64_t{Screen::ScrollStore}) << "rows lost before they were taken";
    EXPECT_EQ(seen.rowOne.size(), 3u) << "twice as the kept rows filled, once at the end";
    EXPECT_EQ(seen.rowOne.back(), "row 1176");
}

// A screen is as wide as it was made, within 40 to 255: text wraps at its own right edge
// and a row that scrolls off is kept whole.
TEST(Screen, WidthChosenWhenMade) {
    struct WidthCase {
        int asked, made;
    };
    for (const auto& c : {WidthCase{80, 80}, WidthCase{132, 132}, WidthCase{160, 160}, WidthCase{10, 40},
                          WidthCase{300, 255}}) {
        SCOPED_TRACE(c.asked);
        Screen s(c.asked);
        EXPECT_EQ(s.cols(), c.made);
        EXPECT_EQ(s.windowRight(), c.made);
        s.write(std::string(static_cast<size_t>(c.made - 1), 'a') + "bc");
        EXPECT_EQ(platform::rowText(s, 1), std::string(static_cast<size_t>(c.made - 1), 'a') + "b");
        EXPECT_EQ(platform::rowText(s, 2), "c");
        // An absolute column past the edge is clamped to the last one, where gotoXY would ignore
        // the move.
        s.setCursorAbsolute(1000, 1);
        EXPECT_EQ(s.cursorCol(), c.made);
        s.setCursorAbsolute(1, 25);
        s.write("\r\n");
        ASSERT_NE(s.scrolledRow(0), nullptr);
        // The width comes from the screen, as a kept row is as long as that screen is wide; 80
        // would cut the wider ones.
        EXPECT_EQ(platform::plainLine(s.scrolledRow(0), s.cols()), std::string(static_cast<size_t>(c.made - 1), 'a') + "b");
        EXPECT_EQ(platform::rowText(s, 1), "c");
    }
}

// A run of glyphs stops at every code the table keeps for itself, whatever its value.
TEST(Screen, GlyphRunsStopAtTheTablesOwnCodes) {
    for (uint8_t special : {uint8_t(27), uint8_t(0x7F), uint8_t(0xFE)}) {
        SCOPED_TRACE(int(special));
        const platform::GlyphTable table = platform::plainGlyphs({special});
        std::string text(40, 'x');
        // Index 21 has 21 glyphs before it, which is the count putGlyphs must answer. The 18 x's
        // after it would show on the row if the run went past the stop.
        text[21] = static_cast<char>(special);
        Screen s;
        size_t put = s.putGlyphs(reinterpret_cast<const uint8_t*>(text.data()), text.size(), table);
        EXPECT_EQ(put, 21u);
        EXPECT_EQ(platform::rowText(s, 1), std::string(21, 'x'));
    }
}
