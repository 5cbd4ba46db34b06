/*
 * Writes bytes to an AnsiConsole over a fresh Screen and checks what the screen then holds: text,
 * attributes, cursor and scroll count. Tables of cases cover cursor movement, the colour numbers
 * of the m sequence and 24-bit colours; the first two are also cut in two at every byte, because a
 * sequence may be spread over several writes. Other tests cover clearing, scrolling, reset and the
 * reports to the screen's observer. The last one holds the console's text against Screen's own
 * teletype writing.
 */
#include <gtest/gtest.h>

#include <string>

#include "AnsiConsole.h"
#include "RowText.h"
#include "Screen.h"
#include "dos_rows.h"

using platform::AnsiConsole;
using platform::Screen;

namespace {

// Columns and rows count from 1, and a blank row is nothing between two bars: "||    x" is an x in
// column 5 of row 3.
struct ConsoleCase {
    const char* name;
    std::string bytes;
    const char* rows;  // first rows, '|' between them
    int col, row;      // absolute cursor afterwards
};

// Every case runs whole and split in two at every position: the result must not depend on
// where a write ends.
void checkCase(const ConsoleCase& c) {
    // Cuts of 0 and of the full length are included, so the uncut write runs too, with an empty
    // write before or after it. The screen and console are new for each cut, so no state carries
    // over. A failed ASSERT leaves only this function, and the caller goes on with its next case.
    for (size_t cut = 0; cut <= c.bytes.size(); ++cut) {
        SCOPED_TRACE("split at " + std::to_string(cut));
        Screen s;
        AnsiConsole con(s);
        con.write(std::string_view(c.bytes).substr(0, cut));
        con.write(std::string_view(c.bytes).substr(cut));
        ASSERT_EQ(firstRows(s, rowsIn(c.rows)), c.rows);
        ASSERT_EQ(s.cursorCol(), c.col);
        ASSERT_EQ(s.cursorRow(), c.row);
    }
}

}  // namespace

TEST(AnsiConsole, CursorAndTextRules) {
    const std::string e = "\x1b";
    // Numbers are kept modulo 256: 258;260 is row 2, column 4, and after the x the cursor is in
    // column 5. The limits differ by axis: a column past 80 is clamped, but a row past 25 drops
    // the whole sequence. With wrap off, abcd from column 79 leaves a there, and b, c and d
    // overwrite each other in column 80.
    const ConsoleCase cases[] = {
        {"plain glyphs and controls", std::string("A\x01\x1a\x09\x00Z", 6), "A☺→○ Z", 7, 1},
        {"CR LF BS as teletype", "ab\r\ncd\bX", "ab|cX", 3, 2},
        {"ESC not followed by [ drops the ESC", e + "Xy", "Xy", 3, 1},
        {"ESC ESC shows the second ESC", e + e + "[1mA", "←[1mA", 6, 1},
        {"CUP with both numbers", e + "[3;5Hx", "||    x", 6, 3},
        {"CUP missing and 0 mean 1", e + "[5;5H" + e + "[;0Hx", "x", 2, 1},
        {"HVP is CUP", e + "[2;3fx", "|  x", 4, 2},
        {"CUP row beyond the screen ignores the sequence", "ab" + e + "[26;1Hx", "abx", 4, 1},
        {"CUP column clamped to 80", e + "[2;200H", "|", 80, 2},
        {"CUP numbers wrap at 256", e + "[258;260Hx", "|   x", 5, 2},
        {"CUU stops at row 1", e + "[3;3H" + e + "[9A", "", 3, 1},
        {"CUD counts, 0 is 1", e + "[0B" + e + "[2B", "", 1, 4},
        {"CUD stops at row 25", e + "[99B", "", 1, 25},
        {"CUF stops at column 80", e + "[255C", "", 80, 1},
        {"CUB 255 goes to column 1", "abcdef" + e + "[255Dx", "xbcdef", 2, 1},
        {"CUB without count moves one", "abc" + e + "[Dx", "abx", 4, 1},
        {"J clears whatever its parameter and homes", "abc\r\ndef" + e + "[0J", "|", 1, 1},
        {"K clears to the end whatever its parameter", "abcdef" + e + "[4D" + e + "[1K", "ab", 3, 1},
        {"s and u save and restore", "ab" + e + "[s" + e + "[5;5Hzz" + e + "[uc", "abc||||    zz", 4, 1},
        {"= and ? are ignored", e + "[?3;=4Hx", "||   x", 5, 3},
        {"unknown final letter shows itself", "a" + e + "[2Zb", "aZb", 4, 1},
        {"unknown letter after many numbers", e + "[1;2;3;4;5;6;7;8;9;10;11;12;13;14;15;16;17;18yq", "yq", 3, 1},
        {"a non-letter ends the sequence and shows", e + "[5 x", " x", 3, 1},
        {"CR inside a sequence acts", "ab" + e + "[1\rc", "cb", 2, 1},
        {"ESC inside a sequence starts a new one", e + "[5" + e + "[2Cx", "  x", 4, 1},
        {"cursor report and key reassignment do nothing", e + "[6n" + e + "[0;59;\"dir\";13px", "x", 2, 1},
        {"video modes do nothing", "ab" + e + "[=3h" + e + "[0lc", "abc", 4, 1},
        {"writing column 80 wraps at once", e + "[1;80Hx", "                                                                               x|", 1, 2},
        {"wrap off overwrites the last column", e + "[7l" + e + "[1;79Habcd", "                                                                              ad|", 80, 1},
        {"wrap back on", e + "[7l" + e + "[7h" + e + "[1;80Hxy", "                                                                               x|y", 2, 2},
        {"last cell of row 25 scrolls", "top" + e + "[25;80Hx" + e + "[1;1H", "|", 1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        checkCase(c);
    }
}

TEST(AnsiConsole, ScrollFromTheLastCellKeepsTheRows) {
    Screen s;
    AnsiConsole con(s);
    // The x fills the last cell of the screen, which wraps and scrolls at once: second moves from
    // row 2 to row 1, the x to the end of row 24, and the cursor to the start of the empty row 25.
    con.write("top\r\nsecond\x1b[25;80Hx");
    EXPECT_EQ(platform::rowText(s, 1), "second");
    EXPECT_EQ(platform::rowText(s, 24), std::string(79, ' ') + "x");
    EXPECT_EQ(platform::rowText(s, 25), "");
    EXPECT_EQ(s.cursorCol(), 1);
    EXPECT_EQ(s.cursorRow(), 25);
    EXPECT_EQ(s.fullScreenScrolls(), 1u);
}

TEST(AnsiConsole, GraphicsRendition) {
    // An attribute is blink in 80, background in 70, intensity in 08 and foreground in 07. before
    // is chosen so that the bits a number must keep can be told from those it sets.
    struct Case {
        const char* name;
        uint8_t before;
        std::string params;  // between ESC[ and m
        uint8_t after;
    };
    // ANSI and the PC number red and blue the other way round, so 31 gives 4 and 34 gives 1. A
    // list works from left to right: 0;1;5;37;44 takes the attribute through 07, 0F, 8F and 8F to
    // 9F. Only sixteen numbers are held, and the digits of a seventeenth are added to the last, so
    // 3 and 1 are read as 31, red.
    const Case cases[] = {
        {"empty is reset", 0x4E, "", 0x07},
        {"0 resets", 0x9F, "0", 0x07},
        {"1 sets intensity", 0x12, "1", 0x1A},
        {"4 is a blue foreground", 0x2E, "4", 0x29},
        {"5 sets blink", 0x12, "5", 0x92},
        {"7 is black on light grey", 0x1C, "7", 0x70},
        {"7 keeps blink", 0x9C, "7", 0xF0},
        {"8 is black on black keeping intensity and blink", 0x9E, "8", 0x88},
        {"ANSI red foreground is PC 4", 0x07, "31", 0x04},
        {"ANSI blue is PC 1, keeps intensity", 0x0F, "34", 0x09},
        {"ANSI yellow is PC 6 and cyan PC 3", 0x07, "33;46", 0x36},
        {"background keeps blink and foreground", 0x8A, "41", 0xCA},
        {"a list applies in order", 0x07, "0;1;5;37;44", 0x9F},
        {"reset in the middle", 0x07, "1;0;32", 0x02},
        {"others ignored", 0x1E, "2;3;22;38;39;49;90;100", 0x1E},
        {"numbers wrap at 256: 257 is 1", 0x07, "257", 0x0F},
        {"a quoted text leaves the number open: 4 then 5 is 45", 0x07, "4\"x\"5", 0x57},
        {"four numbers", 0x07, "1;5;31;44", 0x9C},
        {"past sixteen numbers run into the last: 3 and 1 make 31", 0x07, "0;0;0;0;0;0;0;0;0;0;0;0;0;0;0;3;1", 0x04},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The X ends up in the first cell, so both the current attribute and the one really drawn
        // can be checked.
        const std::string bytes = "\x1b[" + c.params + "mX";
        // Whole, and cut in two at every byte, as writes may come.
        for (size_t cut = 0; cut <= bytes.size(); ++cut) {
            SCOPED_TRACE(cut);
            Screen s;
            AnsiConsole con(s);
            s.setAttribute(c.before);
            con.write(bytes.substr(0, cut));
            con.write(bytes.substr(cut));
            EXPECT_EQ(s.attribute(), c.after);
            EXPECT_EQ(s.cell(1, 1).attr, c.after);
        }
    }
}

// Today's editors give 24-bit colours; each sets the nearest of the sixteen, and none
// shows as text.
TEST(AnsiConsole, EditorColours) {
    // ice says whether the background may use all sixteen colours. sequence includes its own final
    // letter, as both t and m are tried.
    struct Case {
        const char* name;
        bool ice;
        uint8_t before;
        std::string sequence;  // between ESC[ and X
        uint8_t after;
    };
    // 255;85;85 is bright red, colour 12. With iCE the background is C0; without it the top bit is
    // blink, so only 4 is stored and blink stays as it was: 07 gives 47 and 87 gives C7. A 24-bit
    // foreground sets all four bits, which is why the 1 before 38;2;0;0;0 leaves no intensity. Cut
    // short, 38;2;0 is three separate numbers, and the 0 resets.
    const Case cases[] = {
        {"t 0 is the foreground", false, 0x17, "0;170;85;0t", 0x16},
        {"t 1 is the background", false, 0x07, "1;0;0;170t", 0x17},
        {"a near colour is taken", false, 0x07, "0;250;240;90t", 0x0E},
        {"a bright background is its base colour without iCE", false, 0x07, "1;255;85;85t", 0x47},
        {"and keeps blink", false, 0x87, "1;255;85;85t", 0xC7},
        {"a bright background with iCE", true, 0x07, "1;255;85;85t", 0xC7},
        {"another t is dropped", false, 0x1E, "2;1;2;3t", 0x1E},
        {"a short t is dropped", false, 0x1E, "0;1;2t", 0x1E},
        {"38;2 is the foreground", false, 0x17, "38;2;85;255;255m", 0x1B},
        {"48;2 is the background", false, 0x07, "48;2;0;170;0m", 0x27},
        {"among other numbers", false, 0x07, "1;38;2;0;0;0;44;48;2;170;0;170m", 0x50},
        {"cut short keeps the old rules", false, 0x1E, "38;2;0m", 0x07},
        {"38;5 keeps the old rules: blink, intensity", false, 0x1E, "38;5;1m", 0x9E},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Screen s;
        s.setBrightBackgrounds(c.ice);
        AnsiConsole con(s);
        s.setAttribute(c.before);
        con.write("\x1b[" + c.sequence + "X");
        // If a sequence were dropped too early, its remaining digits would show up in front of the
        // X.
        EXPECT_EQ(platform::rowText(s, 1), "X");
        EXPECT_EQ(s.cell(1, 1).attr, c.after);
    }
}

TEST(AnsiConsole, ClearsTakeTheCurrentAttribute) {
    Screen s;
    AnsiConsole con(s);
    // J fills the screen with 17, blue behind light grey, and homes the cursor; xy is then drawn
    // in 04. K clears from column 3 in 0E, which the dump shows as 2-79 because it counts columns
    // from 0. Cell (40, 12) is touched by J alone, so it still holds 17.
    con.write("\x1b[44mab\x1b[2J\x1b[0;31mxy\x1b[1;3H\x1b[1;33m\x1b[K");
    EXPECT_EQ(platform::rowText(s, 1), "xy");
    std::string attrs = platform::dumpAttributes(s);
    EXPECT_EQ(attrs.substr(0, attrs.find('\n')), "r1 0-1:04 2-79:0E");
    EXPECT_EQ(s.cell(40, 12).attr, 0x17);
}

TEST(AnsiConsole, ScrolledInRowTakesTheCurrentAttribute) {
    Screen s;
    AnsiConsole con(s);
    // The LF on row 25 scrolls. The new bottom row takes the green background, 27, while the row
    // that moved up to 24 keeps the 07 it had.
    con.write("\x1b[25;1H\x1b[42m\r\n");
    EXPECT_EQ(s.cell(1, 25).attr, 0x27);
    EXPECT_EQ(s.cell(1, 24).attr, 0x07);
}

TEST(AnsiConsole, ResetEndsAPendingSequenceAndTurnsWrapOn) {
    Screen s;
    AnsiConsole con(s);
    // Leaves wrap off and a sequence open after its first digit. Without the reset, the A would be
    // taken as that sequence's final letter and move the cursor instead of being shown.
    con.write("\x1b[7l\x1b[3");
    EXPECT_TRUE(con.sequencePending());
    EXPECT_FALSE(con.wrapping());
    con.reset();
    con.write("A");
    EXPECT_EQ(platform::rowText(s, 1), "A");
    EXPECT_TRUE(con.wrapping());
}

// What the screen tells its observer while the console writes: each row that leaves the
// top as it was, and one change for each write that changed cells.
TEST(AnsiConsole, ReportsRowsLeavingTheTopAndOneChangeAWrite) {
    // Adds a bar after each row, so the order of the rows and the number of reports are both seen
    // in one string.
    struct Recorder : platform::ScreenObserver {
        std::string scrolled;
        int changes = 0;
        void screenChanged() override { ++changes; }
        void lineLeft(int) override {}
        void rowScrolledOff(const platform::Cell* row) override { scrolled += platform::plainLine(row) + "|"; }
        void bellRung() override {}
    } seen;
    Screen s;
    s.setObserver(&seen);
    AnsiConsole con(s);
    con.write("top\r\nsecond\x1b[24;1Ha\r\nb\r\nc");    // the LF after b scrolls
    con.write("\x1b[25;78Hxyz");                           // z in column 80 scrolls
    con.write("\x1b[7l\x1b[25;80Hq\x1b[7h\x1b[25;1H\r");  // no scroll
    con.write("\x1b[1;1H\x1b[1m");                          // no cell changes: no report
    // The first two writes scroll once each, pushing out top and then second. The third scrolls
    // nothing, even when wrap comes back on after the q in the last cell, but it does change a
    // cell; the fourth only moves the cursor and sets intensity. That makes three changes and two
    // scrolls.
    EXPECT_EQ(seen.scrolled, "top|second|");
    EXPECT_EQ(seen.changes, 3);
    EXPECT_EQ(s.fullScreenScrolls(), 2u);
}

// Text goes to the screen in runs; wherever a run meets a window edge, a control or the
// end of a write, the cells and the cursor must be those of the teletype, byte by byte.
TEST(AnsiConsole, GlyphRunsFollowTheTeletypeRule) {
    std::string text;
    // Runs are 7 to 92 letters long, so some are wider than the screen. Every third one ends in a
    // backspace and two glyphs instead of CR LF, so the next run starts in the middle of a row.
    // There is no ESC in the text, so the console and the plain teletype must agree.
    for (int i = 0; i < 40; ++i) text += std::string(static_cast<size_t>(7 + i * 5 % 90), static_cast<char>('A' + i % 26)) + (i % 3 ? "\r\n" : "\b\x01\xdb");
    // The last two are the extremes: a window one column wide, where every glyph wraps, and one a
    // single row high, where every new line scrolls.
    const int windows[][4] = {{1, 1, 80, 25}, {3, 2, 70, 20}, {10, 5, 10, 7}, {1, 1, 80, 1}};
    for (const auto& w : windows) {
        // One byte at a time leaves no runs at all, 17 cuts them at shifting places, and the full
        // size gives them whole.
        for (size_t chunk : {size_t(1), size_t(17), text.size()}) {
            SCOPED_TRACE("window " + std::to_string(w[0]) + "," + std::to_string(w[1]) + " chunk " + std::to_string(chunk));
            Screen viaConsole, viaTeletype;
            viaConsole.setWindow(w[0], w[1], w[2], w[3]);
            viaTeletype.setWindow(w[0], w[1], w[2], w[3]);
            AnsiConsole con(viaConsole);
            for (size_t at = 0; at < text.size(); at += chunk) con.write(std::string_view(text).substr(at, chunk));
            viaTeletype.write(text);
            EXPECT_EQ(platform::dumpText(viaConsole), platform::dumpText(viaTeletype));
            EXPECT_EQ(viaConsole.cursorCol(), viaTeletype.cursorCol());
            EXPECT_EQ(viaConsole.cursorRow(), viaTeletype.cursorRow());
            EXPECT_EQ(viaConsole.fullScreenScrolls(), viaTeletype.fullScreenScrolls());
        }
    }
}
