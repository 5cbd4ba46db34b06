/*
 * Checks that one output operation has the right effect in two places: the bytes sent to the
 * caller, recorded by a fake channel, and the local screen kept by a HeadlessMachine. Each case
 * builds a new machine and runs its steps as a door program, because the door, pen and channel are
 * reached through shared accessors. The door is opened first, then its settings are changed, and
 * the recorded bytes are cleared before the operation under test, so start-up traffic doesn't
 * count. Most tests walk a table of cases, with sent bytes compared in a printable form.
 */
#include <gtest/gtest.h>

#include "Link.h"
#include "RowText.h"
#include "door_testing.h"

using namespace doorkit;
using doorkit::testing::dumpWith;
using doorkit::testing::fakeChannel;
using doorkit::testing::runDoorProgram;
using platform::HeadlessMachine;

namespace {

// Bytes as the test names them: ESC as "\e", others below 32 (and "<") as <n>.
std::string shown(const std::string& bytes) {
    std::string out;
    // Unsigned matters: with a signed char, bytes from 128 up would be negative and be taken for
    // control codes.
    for (unsigned char c : bytes) {
        if (c == 27)
            out += "\\e";
        else if (c < 32 || c == '<')
            out += "<" + std::to_string(c) + ">";
        else
            out += char(c);
    }
    return out;
}

// A door with a link in the given emulation, the status line out of the way.
void openDoor(EmulationMode emulation, int32_t baud = 2400) {
    initDoor(1, baud, "Ann", "", 3600, emulation, 0);
    // Drops whatever initDoor sent, so a test sees only its own operations.
    fakeChannel().sent.clear();
}

}  // namespace

// An attribute is blink (128) plus background times 16 plus foreground, so 156 is 128 + 1 * 16 +
// 12. Setting one part adds it to what is kept of the other: background 3 after 156 gives 128 + 48
// + 12 = 188, while foreground 12 after 156 loses the blink and gives 28.
TEST(Colour, SequencesSentAndLocalAttribute) {
    using Op = std::pair<char, int>;  // 'c' setColor, 'f' setForeground, 'b' setBackground
    struct Case {
        const char* name;
        EmulationMode emulation;
        std::vector<Op> ops;
        const char* sent;
        uint8_t attribute;
    };
    const auto Ansi = EmulationMode::Ansi;
    const auto Avatar = EmulationMode::Avatar;
    // ANSI leaves the foreground out when it equals the last one sent, so the second grey is only
    // the background code. After a blink a leading 0 resets the caller's terminal, and the
    // foreground has to be sent again with it. In the wrapping case 0x70 + 0x91 is 0x101, which
    // leaves 0x01: blue on black.
    const Case cases[] = {
        {"light red after start-up", Ansi, {{'c', 12}}, "\\e[1;31;40m", 12},
        {"grey twice: only the background the second time", Ansi, {{'c', 7}, {'c', 7}}, "\\e[0;40m\\e[40m", 7},
        {"blinking light red on blue, then light red", Ansi, {{'c', 156}, {'c', 12}},
         "\\e[1;31;44;5m\\e[0;1;31;40m", 12},
        {"128 is black on black, blinking", Ansi, {{'c', 128}}, "\\e[40;5m", 128},
        {"background after a blink keeps the blink", Ansi, {{'c', 156}, {'b', 0}},
         "\\e[1;31;44;5m\\e[0;1;31;40;5m", 140},
        {"foreground after a blink ends it", Ansi, {{'c', 156}, {'f', 12}}, "\\e[1;31;44;5m\\e[0;1;31;44m", 28},
        {"foreground keeps the background", Ansi, {{'c', 0x4E}, {'f', 1}}, "\\e[1;33;41m\\e[0;34;41m", 0x41},
        {"background keeps the foreground", Ansi, {{'c', 0x4E}, {'b', 2}}, "\\e[1;33;41m\\e[42m", 0x2E},
        {"sums wrap at 256", Ansi, {{'c', 0x70}, {'f', 0x91}}, "\\e[47m\\e[0;34;40m", 0x01},
        {"avatar: blinking light red on blue", Avatar, {{'c', 156}}, "<22><1><28><22><2>", 156},
        {"avatar: plain colour", Avatar, {{'c', 12}}, "<22><1><12>", 12},
        {"avatar: black on black blinking", Avatar, {{'c', 128}}, "<22><1><0><22><2>", 128},
        {"avatar: background after a blink", Avatar, {{'c', 156}, {'b', 3}},
         "<22><1><28><22><2><22><1><60><22><2>", 188},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HeadlessMachine m;
        runDoorProgram(m, [&] {
            openDoor(c.emulation);
            // The operations share one door, so each starts from the colours the previous one
            // left.
            for (auto [op, value] : c.ops) {
                if (op == 'c') setColor(uint8_t(value));
                if (op == 'f') setForeground(uint8_t(value));
                if (op == 'b') setBackground(uint8_t(value));
            }
            EXPECT_EQ(shown(fakeChannel().sent), c.sent);
            EXPECT_EQ(m.screen().attribute(), c.attribute);
            EXPECT_EQ(door().result, ResultCode::Ok);
        });
    }
}

TEST(Colour, EveryForegroundAndBackgroundCode) {
    // Attribute colours and ANSI codes number red and blue the other way round: 1 is blue (34) and
    // 4 is red (31). Dark colours begin with 0 to end an earlier bold, bright ones with 1. Entry 0
    // is empty because that foreground is unchanged since start-up.
    const char* foreground[16] = {"",       "0;34;", "0;32;", "0;36;", "0;31;", "0;35;", "0;33;", "0;",
                                  "1;30;", "1;34;", "1;32;", "1;36;", "1;31;", "1;35;", "1;33;", "1;37;"};
    const char* background[8] = {"40", "44", "42", "46", "41", "45", "43", "47"};
    for (int f = 0; f < 16; ++f) {
        // Multiplying by 3 runs through all eight backgrounds twice over the 16 foregrounds. For f
        // = 9, b is 27 % 8 = 3, the colour is 57 and the sequence is ESC[1;34;46m.
        int b = (f * 3) % 8;
        SCOPED_TRACE("foreground " + std::to_string(f) + " background " + std::to_string(b));
        // A new door for each round is needed, since the colour sent in the previous round would
        // decide whether the foreground is left out.
        HeadlessMachine m;
        runDoorProgram(m, [&] {
            openDoor(EmulationMode::Ansi);
            setColor(uint8_t(b * 16 + f));  // foreground 0 is what start-up last sent
            EXPECT_EQ(shown(fakeChannel().sent), std::string("\\e[") + foreground[f] + background[b] + "m");
            EXPECT_EQ(pen().sentForeground, f);
            EXPECT_EQ(pen().sentBackground, b);
        });
    }
}

// The flag decides only the local side: on, the screen stays at grey 7; off, it takes the full
// 156. The caller gets nothing either way, so the pen must not record a blink or a new foreground
// as sent.
TEST(Colour, PlainSendsNothingAndReportsWrongEmulation) {
    for (bool noColour : {true, false}) {
        SCOPED_TRACE(noColour ? "plainNoColour on" : "plainNoColour off");
        HeadlessMachine m;
        runDoorProgram(m, [&] {
            openDoor(EmulationMode::Plain);
            door().plainNoColour = noColour;
            setColor(156);
            EXPECT_EQ(fakeChannel().sent, "");
            EXPECT_EQ(m.screen().attribute(), noColour ? 7 : 156);
            EXPECT_EQ(door().result, ResultCode::WrongEmulation);
            EXPECT_FALSE(pen().blink);
            EXPECT_EQ(pen().sentForeground, 0);
        });
    }
}

// One send per operation, after the local screen has moved: the two screens keep step
// without a system call per byte.
TEST(Output, EachOperationGoesToTheLocalScreenThenToTheCallerInOneSend) {
    HeadlessMachine m;
    runDoorProgram(m, [&] {
        openDoor(EmulationMode::Ansi);
        std::vector<std::string> localAtEachSend;
        // Runs inside the send itself and copies rows 1 and 2 at that moment. Finding "ab" there
        // already at the first send proves that the local screen was written before the caller.
        fakeChannel().onCall = [&](const std::string& call) {
            if (call == "send") localAtEachSend.push_back(platform::rowText(m.screen(), 1) + "|" + platform::rowText(m.screen(), 2));
        };
        writeLine("ab", 2);
        writeText("cd");
        setColor(12);
        // Empty text without a line end must cause no send at all, hence three sends for four
        // operations.
        writeLine("", 0);
        EXPECT_EQ(fakeChannel().sends, (std::vector<std::string>{"ab\r\n\r\n", "cd", "\x1b[1;31;40m"}));
        EXPECT_EQ(localAtEachSend, (std::vector<std::string>{"ab|", "ab|", "ab|"}));
        EXPECT_EQ(platform::dumpText(m.screen()), dumpWith({{1, "ab"}, {3, "cd"}}));
    });
}

TEST(Output, WhereTextGoes) {
    struct Case {
        const char* name;
        bool localOutput, remoteOutput, localBell;
        int32_t baud;
        // Kept as a function so that the write happens inside the running door program, after the
        // flags of the case are set.
        std::function<void()> write;
        const char* sent;
        const char* row1;
        int cursorY;
        int bells;
    };
    // The columns vary separately, so each route can be cut off alone. Line ends show in the
    // cursor row: two of them take it from 1 to 3, and it stays at 1 when nothing is drawn. The
    // bell is never drawn as a character, so "x", bell, "y" reads "xy" whether or not it sounds.
    const Case cases[] = {
        {"text with two line ends", true, true, true, 2400, [] { writeLine("hi", 2); }, "hi<13><10><13><10>", "hi", 3,
         0},
        {"no line ends for 0 or less", true, true, true, 2400,
         [] {
             writeLine("a", 0);
             writeLine("b", -1);
         },
         "ab", "ab", 1, 0},
        {"remote line leaves the local screen out", true, true, true, 2400, [] { writeRemoteLine("hi", 1); },
         "hi<13><10>", "", 1, 0},
        {"bell sent but silent locally with localBell off", true, true, false, 2400, [] { writeText("x\ay"); },
         "x<7>y", "xy", 1, 0},
        {"bell sounds locally with localBell on", true, true, true, 0, [] { writeText("x\ay"); }, "", "xy", 1, 1},
        {"remoteOutput off", true, false, true, 2400, [] { writeLine("hi", 1); }, "", "hi", 2, 0},
        {"localOutput off", false, true, true, 2400, [] { writeLine("hi", 1); }, "hi<13><10>", "", 1, 0},
        {"a local door sends nothing", true, true, true, 0, [] { writeLine("hi", 1); }, "", "hi", 2, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HeadlessMachine m;
        runDoorProgram(m, [&] {
            openDoor(EmulationMode::Ansi, c.baud);
            door().localOutput = c.localOutput;
            door().remoteOutput = c.remoteOutput;
            door().localBell = c.localBell;
            c.write();
            EXPECT_EQ(shown(fakeChannel().sent), c.sent);
            EXPECT_EQ(platform::rowText(m.screen(), 1), c.row1);
            EXPECT_EQ(m.screen().cursorY(), c.cursorY);
            EXPECT_EQ(m.bells(), c.bells);
            // writeRemoteLine skips the local screen for its own output only, so the flag must
            // read the same afterwards.
            EXPECT_EQ(door().localOutput, c.localOutput) << "restored";
        });
    }
}

// Output after a quiet spell is shown at once, whole, by whichever operation writes it,
// so that a door working without a wait is seen at work.
TEST(Output, TextIsShownWhileItFlows) {
    struct Case {
        const char* name;
        std::function<void()> write;
    };
    const Case cases[] = {
        {"writeText", [] { writeText("Working on it"); }},
        {"writeLine", [] { writeLine("Working on it", 1); }},
        {"writeAnsiText", [] { writeAnsiText("\x1b[1;31mWorking\x1b[0m on it", 0); }},
        {"writeAvatarText", [] { writeAvatarText("Working on it", 0); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HeadlessMachine m;
        m.recordFrames = true;
        runDoorProgram(m, [&] {
            // The name is turned into a string because comparing two char pointers would compare
            // addresses, not text. Speed 0 makes it a local door.
            openDoor(c.name == std::string("writeAvatarText") ? EmulationMode::Avatar : EmulationMode::Ansi, 0);
            // Creates the quiet spell by moving the machine's clock on, with no real waiting.
            m.advance(1000);
            int before = m.frames();
            c.write();
            // Exactly one frame: none would mean that the text stays hidden until a later wait,
            // and more would mean that it was shown in pieces.
            EXPECT_EQ(m.frames() - before, 1);
            EXPECT_EQ(m.lastFrame().substr(0, m.lastFrame().find('\n')), "Working on it");
        });
    }
}

TEST(Output, ClearScreenClearsTheWindowAndTellsTheCaller) {
    struct Case {
        EmulationMode emulation;
        const char* sent;
        const char* statusLine;
    };
    const Case cases[] = {
        {EmulationMode::Plain, "<12>", "   Ann                                           2400 Mono  KP:      TL:"},
        {EmulationMode::Ansi, "\\e[2J\\e[H", "   Ann                                           2400 Ansi  KP:      TL:"},
        {EmulationMode::Avatar, "<12>", "   Ann                                           2400 Avt0  KP:      TL:"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.emulation));
        HeadlessMachine m;
        runDoorProgram(m, [&] {
            initDoor(1, 2400, "Ann", "", 3600, c.emulation, 25);
            writeLine("some text", 3);
            // With the flag on, Plain would keep the local attribute at 7, and the check for 0x1E
            // below would fail in that case.
            door().plainNoColour = false;
            setColor(0x1E);
            // Clears the text and colour bytes sent while setting up, leaving only what
            // clearScreen sends.
            fakeChannel().sent.clear();
            clearScreen();
            EXPECT_EQ(shown(fakeChannel().sent), c.sent);
            // The status line is outside the window.
            EXPECT_EQ(platform::dumpText(m.screen()), dumpWith({{25, c.statusLine}}));
            // The last cell of the 23-row window: clearing fills with the current attribute, not
            // with a fixed grey.
            EXPECT_EQ(m.screen().cell(80, 23).attr, 0x1E);
            EXPECT_EQ(m.screen().cursorX(), 1);
            EXPECT_EQ(m.screen().cursorY(), 1);
        });
    }
}

// Left, right and up are cut off at the edge: 3 + 200 columns ends at 80. Down past the window is
// dropped whole instead: 22 + 3 is beyond row 23, so the cursor stays at 22 and the result is
// still Ok. Only an unknown letter reports an error, and upper and lower case both work.
TEST(Output, MoveCursor) {
    struct Case {
        const char* name;
        int x, y;
        uint8_t count;
        char direction;
        int wantX, wantY;
        ResultCode result;
    };
    const Case cases[] = {
        {"left stops at column 1", 3, 5, 5, 'L', 1, 5, ResultCode::Ok},
        {"right stops at column 80", 3, 5, 200, 'r', 80, 5, ResultCode::Ok},
        {"up stops at row 1", 3, 5, 10, 'U', 3, 1, ResultCode::Ok},
        {"down", 3, 5, 3, 'd', 3, 8, ResultCode::Ok},
        {"down out of a 23-row window is ignored", 3, 22, 3, 'D', 3, 22, ResultCode::Ok},
        {"unknown direction", 3, 5, 1, 'X', 3, 5, ResultCode::BadDirection},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HeadlessMachine m;
        runDoorProgram(m, [&] {
            initDoor(1, 2400, "Ann", "", 3600, EmulationMode::Ansi, 25);
            // Places the cursor directly on the local screen, so the start position itself sends
            // nothing through the door.
            m.screen().gotoXY(c.x, c.y);
            fakeChannel().sent.clear();
            moveCursor(c.count, c.direction);
            EXPECT_EQ(m.screen().cursorX(), c.wantX);
            EXPECT_EQ(m.screen().cursorY(), c.wantY);
            EXPECT_EQ(door().result, c.result);
            // The move is local in every case here, so a door that needs the caller's cursor moved
            // can't rely on this call.
            EXPECT_EQ(fakeChannel().sent, "");
        });
    }
}
