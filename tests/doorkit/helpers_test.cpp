/*
 * Checks the small text, number and clock helpers, the fixed-size ShortText and putText. Plain
 * functions are compared with tables of worked values. What needs a door, a clock or a screen runs
 * inside runDoorProgram on a HeadlessMachine, whose time the test moves by hand, so nothing waits
 * for real seconds.
 */
#include <gtest/gtest.h>

#include <climits>

#include "Ascii.h"
#include "RowText.h"
#include "door_testing.h"

using namespace doorkit;
using doorkit::testing::runDoorProgram;
using platform::DateTime;
using platform::HeadlessMachine;

TEST(TextHelpers, TableOfCases) {
    struct Case {
        const char* name;
        std::string got, want;
    };
    // Results stop at 255 characters: 200 copies of "abc" would be 600, and 255 / 3 leaves 85
    // whole copies. Widths and counts that are negative or too small change nothing or give an
    // empty text. INT32_MIN has no positive counterpart in 32 bits, so it needs care in formatHms:
    // 2147483648 seconds are 596523 hours, 14 minutes and 8 seconds.
    const Case cases[] = {
        {"repeat 3", repeatText("ab", 3), "ababab"},
        {"repeat 0", repeatText("ab", 0), ""},
        {"repeat negative", repeatText("ab", -4), ""},
        {"repeat cut at 255", repeatText("abc", 200), repeatText("abc", 85)},
        {"pad 9 to 18 adds nine spaces", padRight("123456789", 18), "123456789         "},
        {"pad shorter width unchanged", padRight("abcdef", 3), "abcdef"},
        {"pad negative width unchanged", padRight("ab", -1), "ab"},
        {"pad cut at 255", padRight("x", 300), "x" + std::string(254, ' ')},
        {"upper case: letters only", platform::asciiUpper("abz AZ 09 \x84\xe1"), "ABZ AZ 09 \x84\xe1"},
        {"number", numberText(2400), "2400"},
        {"number negative", numberText(-17), "-17"},
        {"number smallest", numberText(INT32_MIN), "-2147483648"},
        {"two digits 5", twoDigits(5), "05"},
        {"two digits 0", twoDigits(0), "00"},
        {"two digits 42", twoDigits(42), "42"},
        {"two digits -5 unchanged", twoDigits(-5), "-5"},
        {"two digits 123", twoDigits(123), "123"},
        {"hms 0", formatHms(0), "00:00:00"},
        {"hms 3725", formatHms(3725), "01:02:05"},
        {"hms -3", formatHms(-3), "-00:00:03"},
        {"hms 100 hours", formatHms(360000), "100:00:00"},
        {"hms smallest", formatHms(INT32_MIN), "-596523:14:08"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.got, c.want);
    }
}

TEST(TextHelpers, TextToNumber) {
    struct Case {
        const char* text;
        int32_t want;
    };
    // Any text that is not wholly a number gives 0, so the result cannot tell a bad text from "0".
    // Spaces are allowed in front but not behind. A $ starts a hexadecimal number, after the sign
    // if there is one: $1F is 16 + 15 = 31. Values outside 32 bits also give 0 and do not wrap.
    const Case cases[] = {
        {"42", 42},           {"  42", 42},         {"12a", 0},          {"", 0},
        {"   ", 0},           {"-17", -17},         {"+8", 8},           {"-", 0},
        {"$1F", 31},          {"$ff", 255},         {"-$10", -16},       {"$", 0},
        {"$1G", 0},           {"42 ", 0},           {"4 2", 0},          {"2147483647", 2147483647},
        {"2147483648", 0},    {"-2147483648", INT32_MIN},                {"-2147483649", 0},
        {"99999999999999999999", 0},                {"007", 7},          {"1;2", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("\"") + c.text + "\"");
        EXPECT_EQ(textToNumber(c.text), c.want);
    }
}

TEST(ShortText, KeepsOnlyWhatFits) {
    ShortText<8> version = "1.00";
    EXPECT_EQ(version, "1.00");
    version = std::string("123456789012");
    EXPECT_EQ(version, "12345678");
    ShortText<35> longer = "a name well beyond the limit of eight";
    // Copying from a ShortText with a larger limit must cut as well, here to the eight characters
    // "a name w".
    version = longer;
    EXPECT_EQ(version, "a name w");
    EXPECT_EQ(version.size(), 8u);

    HeadlessMachine m;
    runDoorProgram(m, [] {
        // The names are 40 and 41 characters long, and both must end at 35.
        std::string name(40, 'n');
        initDoor(1, 0, name, name + "x", 60, EmulationMode::Ansi, 25);
        EXPECT_EQ(door().userName.size(), 35u);
        EXPECT_EQ(door().userAltName, std::string(35, 'n'));
        door().programInfo = "a program's own words, too long";
        EXPECT_EQ(door().programInfo, "a program's own words");
    });
}

TEST(Clock, FormulaCountsEveryYearAs365Days) {
    struct Case {
        const char* name;
        DateTime at;
        uint32_t want;
    };
    // The day of the year counts from 1, so the first row is 86400 and not 0. Each year after 1980
    // adds 31536000 seconds. 1 March is day 31 + 28 + 1 = 60 in every year, and 29 February is 31
    // + 29 = 60 as well, which is why those two agree.
    const Case cases[] = {
        {"1980-01-01 00:00:00", {1980, 1, 1, 0, 0, 0}, 86400},
        {"1980-01-01 01:02:03", {1980, 1, 1, 1, 2, 3}, 86400 + 3723},
        {"1981-03-01 00:00:00", {1981, 3, 1, 0, 0, 0}, 60 * 86400 + 31536000},
        {"29 February and 1 March give the same day", {1992, 2, 29, 0, 0, 0},
         60 * 86400 + 12 * 31536000u},
        {"1992-03-01", {1992, 3, 1, 0, 0, 0}, 60 * 86400 + 12 * 31536000u},
        {"2026-12-31 23:59:59", {2026, 12, 31, 23, 59, 59}, 365 * 86400 + 46 * 31536000u + 86399},
        // Past 2116 the 32-bit sum wraps.
        {"2117-01-01 wraps", {2117, 1, 1, 0, 0, 0}, uint32_t(86400 + 137ull * 31536000ull)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(clockSecondsAt(c.at), c.want);
    }
}

// Elapsed seconds come from the steady clock: a change of hour, a leap day or a clock
// set back by the system never moves the count by more than the time that passed.
TEST(Clock, AdvancesByTheElapsedSecondsWhateverTheWallClockDoes) {
    struct Case {
        const char* name;
        DateTime start;
        bool setBackAnHour;
    };
    const Case cases[] = {
        {"across a change of hour", {2026, 6, 1, 12, 59, 58}, false},
        {"across the leap day", {2028, 2, 29, 23, 59, 58}, false},
        {"across the year's end", {2026, 12, 31, 23, 59, 58}, false},
        {"wall clock set back", {2026, 10, 25, 2, 59, 58}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HeadlessMachine m;
        m.setNow(c.start);
        runDoorProgram(m, [&] {
            uint32_t first = clockSeconds();
            // The first reading matches the wall clock; only the steps after it come from elapsed
            // time.
            EXPECT_EQ(first, clockSecondsAt(c.start));
            m.advance(5000);
            // Puts the wall clock back to where it began. A count taken from it would show 0
            // seconds here, not 5.
            if (c.setBackAnHour) m.setNow(c.start);
            EXPECT_EQ(clockSeconds() - first, 5u);
        });
    }
}

TEST(PutText, WritesCellsRowAfterRowWithoutTheCursor) {
    HeadlessMachine m;
    runDoorProgram(m, [&] {
        platform::Screen& s = m.screen();
        s.gotoXY(10, 7);
        // 80 characters fill row 3, so the E at index 80 must land in column 1 of row 4 with four
        // x after it. Column 6 of that row keeps its old attribute.
        std::string text(85, 'x');
        text[80] = 'E';
        putText(1, 3, text, 0x1E);
        EXPECT_EQ(platform::rowText(s, 3), std::string(80, 'x'));
        EXPECT_EQ(platform::rowText(s, 4), "Exxxx");
        EXPECT_EQ(s.cell(5, 4).attr, 0x1E);
        EXPECT_EQ(s.cell(6, 4).attr, 7);
        EXPECT_EQ(s.cursorX(), 10);
        EXPECT_EQ(s.cursorY(), 7);

        // Past row 25 nothing is written; the window is ignored; every code is a glyph.
        s.setWindow(1, 1, 80, 10);
        // Starting at column 78, only three of the five codes fit on the last row. Code 7 is drawn
        // as a bullet and must not ring the bell; the CR and LF fall past row 25 and are dropped.
        putText(78, 25, std::string("ab\x07\x0d\x0a", 5), 0x70);
        EXPECT_EQ(platform::rowText(s, 25), std::string(77, ' ') + "ab\u2022");
        putText(1, 26, "hidden", 0x70);
        putText(1, 0, "hidden", 0x70);
        // Row 0 must be dropped, not moved to the nearest row, so row 1 has to be still empty.
        EXPECT_EQ(platform::rowText(s, 1), "");
        EXPECT_EQ(m.bells(), 0);
    });
}
