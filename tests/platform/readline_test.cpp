/*
 * Checks readLine against a HeadlessMachine: the keys are queued first, readLine then runs inside
 * run, and the test looks at the returned text, the screen, the cursor, the bells and the keys
 * left over. Cursor positions count from 1 and a row has 80 columns, which the wrap tests rely on.
 * rowText leaves out blanks at the end of a row, so those are checked through the returned text.
 */
#include <gtest/gtest.h>

#include "HeadlessMachine.h"
#include "ReadLine.h"
#include "RowText.h"

using platform::HeadlessMachine;
using platform::readLine;

namespace {

struct EditCase {
    const char* name;
    std::string keys;  // "\x01<scan>" stands for a key without a character
    std::string text;  // the line returned
    const char* row1;  // the screen's first row after Enter
    int bells;
};

// The byte after \x01 is the scan code: \x01H is 72, cursor up, and \x01; is 59, F1. So Ctrl+A
// itself cannot be typed this way, and \x01 must not be the last byte.
void typeKeys(HeadlessMachine& m, const std::string& keys) {
    for (size_t i = 0; i < keys.size(); ++i) {
        if (keys[i] == '\x01') {
            m.pressScan(static_cast<uint8_t>(keys[++i]));
        } else {
            m.type(std::string(1, keys[i]));
        }
    }
}

}  // namespace

TEST(ReadLine, EditingKeys) {
    const EditCase cases[] = {
        {"plain line", "hello\r", "hello", "hello", 0},
        {"backspace edits", "helo\bp\r", "help", "help", 0},
        {"backspace on an empty line does nothing", "\b\bab\r", "ab", "ab", 0},
        {"cursor and function keys are ignored", "a\x01H\x01;b\x01S\r", "ab", "ab", 0},
        {"tab, esc and ctrl letters are dropped", "a\t\x1b\x02\x07\nb\r", "ab", "ab", 0},
        {"blanks kept as typed", "  x  \r", "  x  ", "  x", 0},
        {"CP437 high codes are characters", "\xdb\xb0\r", "\xdb\xb0", "█░", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HeadlessMachine m;
        typeKeys(m, c.keys);
        platform::LineInput in;
        m.run([&] { in = readLine(); return 0; });
        EXPECT_EQ(in.text, c.text);
        EXPECT_FALSE(in.ctrlCTyped);
        EXPECT_EQ(platform::rowText(m.screen(), 1), c.row1);
        EXPECT_EQ(m.screen().cursorX(), 1);
        EXPECT_EQ(m.screen().cursorY(), 2);
        // Zero in each case: neither Backspace on an empty line nor a dropped key, Ctrl+G
        // included, rings the bell.
        EXPECT_EQ(m.bells(), c.bells);
        EXPECT_EQ(m.keysLeft(), 0u);
    }
}

TEST(ReadLine, EchoesInTheCurrentColourAfterThePrompt) {
    HeadlessMachine m;
    m.screen().setAttribute(0x07);
    m.screen().write("[Q]:");
    m.screen().setAttribute(0x0F);
    m.type("Yes\r");
    platform::LineInput in;
    m.run([&] { in = readLine(); return 0; });
    EXPECT_EQ(in.text, "Yes");
    EXPECT_EQ(platform::rowText(m.screen(), 1), "[Q]:Yes");
    // Only the first line of the dump is compared, and its columns count from 0: the prompt in 0-3
    // keeps 07, the three typed letters in 4-6 take 0F, and the rest of the row stays 07 after
    // Enter.
    EXPECT_EQ(platform::dumpAttributes(m.screen()).substr(0, platform::dumpAttributes(m.screen()).find('\n')),
              "r1 0-3:07 4-6:0F 7-79:07");
}

TEST(ReadLine, LimitOf255WithABellForEachOneMore) {
    HeadlessMachine m;
    // The b and the c do not fit and ring, yet Enter is still taken on a full line.
    m.type(std::string(255, 'a') + "bc\r");
    platform::LineInput in;
    m.run([&] { in = readLine(); return 0; });
    EXPECT_EQ(in.text, std::string(255, 'a'));
    EXPECT_EQ(m.bells(), 2);
    // 255 characters fill rows 1-3 and 15 columns of row 4; Enter goes to row 5.
    EXPECT_EQ(platform::rowText(m.screen(), 4), std::string(15, 'a'));
    EXPECT_EQ(m.screen().cursorY(), 5);
}

TEST(ReadLine, ShorterLimitAndRoomAgainAfterBackspace) {
    HeadlessMachine m;
    // With a limit of 3 the d is refused, Backspace removes the c, x takes its place and y is
    // refused again.
    m.type("abcd\bxy\r");
    platform::LineInput in;
    m.run([&] { in = readLine(3); return 0; });
    EXPECT_EQ(in.text, "abx");
    EXPECT_EQ(m.bells(), 2);  // d and y
}

TEST(ReadLine, BackspaceStepsBackOverAWrap) {
    HeadlessMachine m;
    m.screen().gotoXY(79, 1);
    // x and y fill columns 79 and 80 and z wraps to row 2. The first Backspace erases z; the
    // second has to go back up to row 1 to erase y.
    m.type("xyz\b\b\r");
    platform::LineInput in;
    m.run([&] { in = readLine(); return 0; });
    EXPECT_EQ(in.text, "x");
    EXPECT_EQ(platform::rowText(m.screen(), 1), std::string(78, ' ') + "x");
    EXPECT_EQ(platform::rowText(m.screen(), 2), "");
    EXPECT_EQ(m.screen().cursorY(), 2);  // Enter from row 1 after the erase
}

TEST(ReadLine, WithoutEchoNothingShowsButEnterMovesDown) {
    HeadlessMachine m;
    m.screen().write("Password: ");
    m.type("SeCrEt\r");
    platform::LineInput in;
    m.run([&] { in = readLine(255, false); return 0; });
    EXPECT_EQ(in.text, "SeCrEt");
    EXPECT_EQ(platform::rowText(m.screen(), 1), "Password:");
    EXPECT_EQ(m.screen().cursorX(), 1);
    EXPECT_EQ(m.screen().cursorY(), 2);
}

TEST(ReadLine, CtrlCIsABreakWithTheTextSoFar) {
    HeadlessMachine m;
    m.type("ab\x03z\r");
    platform::LineInput in;
    m.run([&] { in = readLine(); return 0; });
    EXPECT_TRUE(in.ctrlCTyped);
    EXPECT_EQ(in.text, "ab");
    // The cursor stays right after the typed text, where "*Break*" goes.
    EXPECT_EQ(m.screen().cursorX(), 3);
    EXPECT_EQ(m.screen().cursorY(), 1);
    // The z and the Enter stay queued, because reading stops at Ctrl+C.
    EXPECT_EQ(m.keysLeft(), 2u);
}
