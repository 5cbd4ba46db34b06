/*
 * Runs joinform::joinformMain against a HeadlessMachine fed with scripted keys, then checks the
 * screen text, the colours, the exit code and the files left on disk. keysFor turns an Answers
 * into one key string, and tests cut that string at a known answer to halt the run at a chosen
 * question. A StartFolder has to exist before runJoinform, because the program finds its logo in
 * the current folder and the default sample path leads back there. The run changes the current
 * folder to TEMP on the way, so tests that stop or fail a run go back to the starting folder
 * before they list it.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <array>
#include <filesystem>
#include <memory>
#include <string>

#include "ErrorReport.h"
#include "FileSizeLimit.h"
#include "HeadlessMachine.h"
#include "Joinform.h"
#include "../platform/dos_rows.h"
#include "RowText.h"
#include "ScratchDir.h"
#include "SmallDisk.h"

using platform::HeadlessMachine;
namespace fs = std::filesystem;

namespace {

// A logo of five rows leaves the cursor at the start of row 6, where the menu's redraws land.
const char* const kLogo = "\x1b[1;33mLOGO 1\r\nLOGO 2\r\nLOGO 3\r\nLOGO 4\r\nLOGO 5\r\n\x1b[0m";

// The counter is an int because a byte-sized one would wrap before reaching 256 and the loop would
// not end. The result includes NUL, CR, LF and 0x1A, so a copy in text mode would show up as a
// difference.
std::string everyByte() {
    std::string s;
    for (int i = 0; i < 256; ++i) s += static_cast<char>(i);
    return s;
}

// The screen's first rows as the opening question is asked, up to where the answer goes.
const std::string kOpeningQuestion = R"(LOGO 1
LOGO 2
LOGO 3
LOGO 4
LOGO 5
Welcome New Member, This is VELDrA's Automated New-User Application
generator, written by one of the many members who are
currently working with VELDrA, we hope to see you as part of the
VELDrA force soon, thanx.

[DO YOU HAVE AN ANSi FOR THE PACK]:)";

// The screen's first rows once four of the five lines about the caller are typed.
const std::string kFourLinesAbout = R"(LOGO 1
LOGO 2
LOGO 3
LOGO 4
LOGO 5
Heres 5 lines where yah get to tell us a little bit about yourself.
Put anything that might give you a better chance of getting into
VELDrA here.
>one
>
>three
>four
)";

// The defaults describe one complete run that succeeds; a test changes just the answer it is
// about. The second line of about is empty on purpose, so an empty line in the middle is covered
// too.
struct Answers {
    std::string opening = "y";
    // In the order the questions are asked. The age is last, and no earlier answer ends in "56",
    // so tests can search the keys for "56\r" to find the end of the questions.
    std::array<std::string, 10> fields = {"Jo", "Doe", "JD", "1 Main St", "Ontario", "555-1234",
                                          "555-9876", "F", "1970-01-01", "56"};
    std::string menu = "q";
    std::array<std::string, 5> about = {"one", "", "three", "four", "five"};
    std::string include = "..\\MYART.ANS";
    std::string zip = "APP";
};

// Gives "y\rJo\rDoe\r", the other fields, then "56\rqone\r\rthree\r" and so on. The menu keys get
// no Enter: the menu acts on single keys, and an Enter there would count as a wrong key and ring
// the bell.
std::string keysFor(const Answers& a) {
    std::string k = a.opening + "\r";
    for (const auto& f : a.fields) k += f + "\r";
    k += a.menu;
    for (const auto& l : a.about) k += l + "\r";
    return k + a.include + "\r" + a.zip + "\r";
}

// The starting folder: the logo and a sample holding every byte value.
struct StartFolder {
    // As a member it is built before the constructor's body runs, so both writes below happen with
    // the scratch folder already in place.
    ScratchDir dir;
    StartFolder() {
        ScratchDir::write("VELDRA.ANS", kLogo);
        ScratchDir::write("MYART.ANS", everyByte());
    }
};

// When the script runs out, code keeps its -1, which no expected exit status here equals.
struct RunResult {
    int code = -1;
    bool ranOut = false;  // the program still waited for a key
};

// The keys go behind whatever the caller has queued already. Tests that need pauses or scan codes
// queue those first and pass the last key, or an empty string, here.
RunResult runJoinform(HeadlessMachine& m, const std::string& keys) {
    m.type(keys);
    RunResult r;
    try {
        // Running out of keys is a normal way to stop: the exception leaves the screen as it stood
        // at the waiting question, ready to be checked.
        r.code = m.run(joinform::joinformMain);
    } catch (const platform::ScriptExhausted&) {
        r.ranOut = true;
    }
    return r;
}

// With -p, unzip writes the entry's bare bytes and nothing else, so the text can be compared byte
// for byte. The names go into the shell command unquoted and must hold no spaces or special
// characters.
std::string zipEntry(const std::string& archive, const std::string& name) {
    return runShell("unzip -p " + archive + " " + name).text;
}

// Row r's attribute at column c.
uint8_t attrAt(const platform::Screen& s, int c, int r) { return s.cell(c, r).attr; }

}  // namespace

TEST(Joinform, ApplicationFileByteForByte) {
    const std::string name255a(255, 'a'), name255b(255, 'b');
    struct FileCase {
        const char* name;
        Answers answers;
        std::string bytes;
    };
    Answers none;
    Answers allFour;
    allFour.menu = "dCbAq";
    Answers toggledBack;
    toggledBack.menu = "aBAq";  // A on and off again: Ansi's alone
    Answers empty;
    // Empties all ten fields. The expected NAME line still ends in a space, the one that joins
    // first and last name.
    empty.fields = {};
    empty.about = {};
    // The label "NAME    :" is 9 characters, so the line is 9 + 255 + 1 + 255 = 520 long.
    Answers longNames;
    longNames.fields[0] = name255a;
    longNames.fields[1] = name255b;
    longNames.menu = "cq";
    Answers cp437;  // high codes as the keyboard gives them for "é" and "ñ"
    cp437.fields[0] = "Ren\x82";
    cp437.about[0] = "Espa\xa4ol \xdb";
    const std::string tail =
        "S/HE WROTE ABOUT HERSELF:\r\n>one\r\n>\r\n>three\r\n>four\r\n>five\r\n";
    // Everything between the NAME line and the interests. NAME plus these eight answers make 9
    // lines; a blank, the interests heading, a blank, the heading of tail and its five lines bring
    // it to 18. Each chosen interest adds one.
    const std::string head =
        "ALiAS   :JD\r\nADDRESS :1 Main St\r\nPROViNCE:Ontario\r\nVOiCE   :555-1234\r\nDATA    :555-9876\r\n"
        "GENDER  :F\r\nBORN ON :1970-01-01\r\nAGE     :56\r\n\r\nS/HE WiLL BE iNTERRESTED iN CREATiNG:\r\n";
    const FileCase cases[] = {
        {"no interests: 18 lines", none, "NAME    :Jo Doe\r\n" + head + "\r\n" + tail},
        {"all four, chosen in any order, in their fixed order: 22 lines", allFour,
         "NAME    :Jo Doe\r\n" + head + "   Gif's\r\n   Ansi's\r\n   Mod's\r\n   Programs\r\n\r\n" + tail},
        {"a letter pressed twice is off again", toggledBack,
         "NAME    :Jo Doe\r\n" + head + "   Ansi's\r\n\r\n" + tail},
        {"empty answers end right after the colon", empty,
         "NAME    : \r\nALiAS   :\r\nADDRESS :\r\nPROViNCE:\r\nVOiCE   :\r\nDATA    :\r\nGENDER  :\r\n"
         "BORN ON :\r\nAGE     :\r\n\r\nS/HE WiLL BE iNTERRESTED iN CREATiNG:\r\n\r\n"
         "S/HE WROTE ABOUT HERSELF:\r\n>\r\n>\r\n>\r\n>\r\n>\r\n"},
        {"255-character names make one line of 520", longNames,
         "NAME    :" + name255a + " " + name255b + "\r\n" + head + "   Mod's\r\n\r\n" + tail},
        {"typed text stays CP437", cp437,
         "NAME    :Ren\x82 Doe\r\n" + head + "\r\nS/HE WROTE ABOUT HERSELF:\r\n>Espa\xa4ol \xdb\r\n>\r\n>three\r\n"
         ">four\r\n>five\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Built anew for each case, so an APP.ZIP from the case before cannot satisfy the checks.
        StartFolder start;
        HeadlessMachine m;
        RunResult r = runJoinform(m, keysFor(c.answers));
        EXPECT_FALSE(r.ranOut);
        EXPECT_EQ(r.code, 0);
        // The exact list also proves that TEMP is gone after a good run.
        EXPECT_EQ(ScratchDir::list(), "APP.ZIP MYART.ANS VELDRA.ANS");
        EXPECT_EQ(fs::current_path(), start.dir.root);
        // The -t option makes unzip unpack every entry and compare its checksum, so a damaged
        // archive gives a status other than 0.
        EXPECT_EQ(runShell("unzip -tq APP.ZIP").status, 0);
        // Sorted, so the order in which the archiver stored the two entries does not matter.
        EXPECT_EQ(runShell("unzip -Z1 APP.ZIP | sort").text, "MYART.ANS\nVELDRA.APP\n");
        EXPECT_EQ(zipEntry("APP.ZIP", "VELDRA.APP"), c.bytes);
        EXPECT_EQ(zipEntry("APP.ZIP", "MYART.ANS"), everyByte());
    }
}

TEST(Joinform, StartScreenInItsColours) {
    StartFolder start;
    HeadlessMachine m;
    Answers a;
    std::string keys = keysFor(a);
    // Keeping "56" but not its Enter stops the run inside the last question, before the menu
    // replaces this screen.
    runJoinform(m, keys.substr(0, keys.find("56\r") + 2));  // the last answer typed, no Enter
    const platform::Screen& s = m.screen();
    // Logo (5 rows), welcome (5 rows), the opening question and ten more: 21 rows.
    EXPECT_EQ(platform::dumpText(s), R"(LOGO 1
LOGO 2
LOGO 3
LOGO 4
LOGO 5
Welcome New Member, This is VELDrA's Automated New-User Application
generator, written by one of the many members who are
currently working with VELDrA, we hope to see you as part of the
VELDrA force soon, thanx.

[DO YOU HAVE AN ANSi FOR THE PACK]:y
[ENTER YOUR FIRST NAME]:Jo
[ENTER YOUR LAST NAME]:Doe
[ENTER YOUR ALiAS]:JD
[WHAT IS YOUR CURRENT ADDRESS]:1 Main St
[WHAT PROVINCE DO YOU LIVE IN]:Ontario
[WHAT IS YOUR VOICE NUMBER]:555-1234
[WHAT IS YOUR DATA NUMBER]:555-9876
[WHAT IS YOUR GENDER]:F
[ENTER YOUR CORRECT DATE OF BIRTH]:1970-01-01
[WHAT IS YOUR CURRENT AGE]:56




)");
    // Yellow logo, blue welcome; white brackets and colon, red question, white answer.
    EXPECT_EQ(platform::dumpAttributes(s), R"(r1 0-5:0E 6-79:07
r2 0-5:0E 6-79:07
r3 0-5:0E 6-79:07
r4 0-5:0E 6-79:07
r5 0-5:0E 6-79:07
r6 0-66:01 67-79:07
r7 0-52:01 53-79:07
r8 0-63:01 64-79:07
r9 0-24:01 25-79:07
r10 0-79:07
r11 0-0:0F 1-32:04 33-35:0F 36-79:07
r12 0-0:0F 1-21:04 22-25:0F 26-79:07
r13 0-0:0F 1-20:04 21-25:0F 26-79:07
r14 0-0:0F 1-16:04 17-20:0F 21-79:07
r15 0-0:0F 1-28:04 29-39:0F 40-79:07
r16 0-0:0F 1-28:04 29-37:0F 38-79:07
r17 0-0:0F 1-25:04 26-35:0F 36-79:07
r18 0-0:0F 1-24:04 25-34:0F 35-79:07
r19 0-0:0F 1-19:04 20-22:0F 23-79:07
r20 0-0:0F 1-32:04 33-44:0F 45-79:07
r21 0-0:0F 1-24:04 25-28:0F 29-79:07
r22 0-79:07
r23 0-79:07
r24 0-79:07
r25 0-79:07
)");
    // The attribute dump counts columns from 0, the cursor from 1. The question with its brackets
    // and colon takes 27 columns, "56" fills 28 and 29, and the cursor waits in 30.
    EXPECT_EQ(s.cursorRow(), 21);
    EXPECT_EQ(s.cursorCol(), 30);
}

TEST(Joinform, LineEndsScrollRowsOneToTwentyFour) {
    StartFolder start;
    std::string tall;
    // The last line end puts the cursor on row 21, so the welcome and the questions run past the
    // bottom of the scrolling rows.
    for (int i = 1; i <= 20; ++i) tall += "LOGO " + std::to_string(i) + "\r\n";
    ScratchDir::write("VELDRA.ANS", tall);
    HeadlessMachine m;
    std::string keys = keysFor(Answers{});
    runJoinform(m, keys.substr(0, keys.find("56\r") + 2));
    const platform::Screen& s = m.screen();
    // 20 + 5 + 11 rows printed: 12 have scrolled off the top of rows 1 to 24.
    EXPECT_EQ(platform::dumpText(s), R"(LOGO 13
LOGO 14
LOGO 15
LOGO 16
LOGO 17
LOGO 18
LOGO 19
LOGO 20
Welcome New Member, This is VELDrA's Automated New-User Application
generator, written by one of the many members who are
currently working with VELDrA, we hope to see you as part of the
VELDrA force soon, thanx.

[DO YOU HAVE AN ANSi FOR THE PACK]:y
[ENTER YOUR FIRST NAME]:Jo
[ENTER YOUR LAST NAME]:Doe
[ENTER YOUR ALiAS]:JD
[WHAT IS YOUR CURRENT ADDRESS]:1 Main St
[WHAT PROVINCE DO YOU LIVE IN]:Ontario
[WHAT IS YOUR VOICE NUMBER]:555-1234
[WHAT IS YOUR DATA NUMBER]:555-9876
[WHAT IS YOUR GENDER]:F
[ENTER YOUR CORRECT DATE OF BIRTH]:1970-01-01
[WHAT IS YOUR CURRENT AGE]:56

)");
    // The last question sits on row 24 with row 25 still blank: a line end on row 24 scrolls
    // instead of moving down.
    EXPECT_EQ(s.cursorRow(), 24);
}

TEST(Joinform, ALogoEndingOnRowTwentyFiveLeavesThatRowToIt) {
    StartFolder start;
    // The escape sequence puts the cursor at row 25, column 1, and "BOTTOM" leaves it in column 7.
    // The welcome therefore starts after six blanks on row 24, and its five line ends lift it to
    // row 19 and push TOP off the screen.
    ScratchDir::write("VELDRA.ANS", "TOP\x1b[25;1HBOTTOM");
    HeadlessMachine m;
    runJoinform(m, "");
    const platform::Screen& s = m.screen();
    // Printing goes on in rows 1 to 24, at the logo's column: the welcome scrolls them, the
    // logo's row 25 stays.
    EXPECT_EQ(platform::dumpText(s), R"(

















      Welcome New Member, This is VELDrA's Automated New-User Application
generator, written by one of the many members who are
currently working with VELDrA, we hope to see you as part of the
VELDrA force soon, thanx.

[DO YOU HAVE AN ANSi FOR THE PACK]:
BOTTOM
)");
}

// The cases pin down that the first character alone decides, in either letter case: "Yellow" goes
// on, while a leading blank or an empty answer ends the run.
TEST(Joinform, OpeningAnswerThatIsNotYesEndsTheRun) {
    struct OpeningCase {
        const char* answer;
        bool goesOn;
    };
    const OpeningCase cases[] = {{"Y", true}, {"y", true}, {"yes", true}, {"Yellow", true}, {"N", false},
                                 {"no", false}, {"", false}, {" yes", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        StartFolder start;
        HeadlessMachine m;
        // No keys follow the opening answer, so a run that goes on must run out at the first name,
        // and one that ends must return by itself.
        RunResult r = runJoinform(m, std::string(c.answer) + "\r");
        const platform::Screen& s = m.screen();
        if (c.goesOn) {
            EXPECT_TRUE(r.ranOut);
            EXPECT_EQ(platform::rowText(s, 12), "[ENTER YOUR FIRST NAME]:");
        } else {
            EXPECT_EQ(r.code, 0);
            // The question fills rows 1 to 11 and the message rows 12 and 13; the 12 line ends
            // stand for the blank rows 14 to 25.
            EXPECT_EQ(platform::dumpText(s), kOpeningQuestion + c.answer +
                                        "\nPlease Obtain one of your good ansi's, then re-run this\nProgram.\n" +
                                        std::string(12, '\n'));
            EXPECT_EQ(attrAt(s, 1, 12), 0x01);
            EXPECT_EQ(attrAt(s, 1, 13), 0x01);
        }
        // Whichever way the question was answered, neither TEMP nor an archive may exist at this
        // point.
        EXPECT_EQ(ScratchDir::list(), "MYART.ANS VELDRA.ANS");
    }
}

TEST(Joinform, InterestMenuTogglesItsFixedRows) {
    struct MenuCase {
        const char* name;
        std::string keys;  // "\x01<scan>" stands for a key without a character
        std::array<uint8_t, 4> rows6to9;
        int bells;
    };
    // Attribute 0x09 marks a chosen row and 0x01 one that is not. In the last case four characters
    // and two scan keys are pressed, which makes 6 rings and no change of colour.
    const MenuCase cases[] = {
        {"nothing pressed", "", {0x01, 0x01, 0x01, 0x01}, 0},
        {"A chooses", "A", {0x09, 0x01, 0x01, 0x01}, 0},
        {"a again unchooses", "Aa", {0x01, 0x01, 0x01, 0x01}, 0},
        {"every letter in either case", "bDc", {0x01, 0x09, 0x09, 0x09}, 0},
        {"other keys only ring", "E1\r\x1b\x01H\x01;", {0x01, 0x01, 0x01, 0x01}, 6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        StartFolder start;
        HeadlessMachine m;
        std::string keys = keysFor(Answers{});
        // Adding 3 keeps the Enter after "56", so the menu is on screen when the case's own keys
        // arrive.
        m.type(keys.substr(0, keys.find("56\r") + 3));
        for (size_t i = 0; i < c.keys.size(); ++i) {
            // The marker and the character after it form one key press, so the index moves on
            // twice. A marker must not be the last character of a case's keys.
            if (c.keys[i] == '\x01')
                m.pressScan(static_cast<uint8_t>(c.keys[++i]));
            else
                m.type(std::string(1, c.keys[i]));
        }
        // All keys are queued by now. None of the cases presses Q, so the run must still be
        // waiting in the menu.
        EXPECT_TRUE(runJoinform(m, "").ranOut);
        const platform::Screen& s = m.screen();
        EXPECT_EQ(firstRows(s, 11),
                  "LOGO 1|LOGO 2|LOGO 3|LOGO 4|LOGO 5|[A] GiF DRAWiNG|[B] ANSi DRAWiNG|[C] MOD MAKiNG|"
                  "[D] SOFTWARE DESiGN|[Q] DONE|Select the ones which you will be doing while in VELDrA");
        for (int r = 6; r <= 9; ++r) EXPECT_EQ(attrAt(s, 1, r), c.rows6to9[r - 6]) << r;
        EXPECT_EQ(attrAt(s, 1, 10), 0x01);
        EXPECT_EQ(attrAt(s, 1, 11), 0x0F);
        EXPECT_EQ(m.bells(), c.bells);
    }
}

TEST(Joinform, RedrawsGoToRowsSixToNineWhateverTheLogosHeight) {
    StartFolder start;
    // With a logo of one row the menu is first drawn on rows 2 to 6, and the question on row 7.
    // Pressing "a" then writes over "[Q] DONE" on row 6, and "d" lands on row 9 below the
    // question, because redraws use fixed rows.
    ScratchDir::write("VELDRA.ANS", "ONE ROW\r\n");
    HeadlessMachine m;
    std::string keys = keysFor(Answers{});
    runJoinform(m, keys.substr(0, keys.find("56\r") + 3) + "ad");
    const platform::Screen& s = m.screen();
    EXPECT_EQ(firstRows(s, 9),
              "ONE ROW|[A] GiF DRAWiNG|[B] ANSi DRAWiNG|[C] MOD MAKiNG|[D] SOFTWARE DESiGN|[A] GiF DRAWiNG|"
              "Select the ones which you will be doing while in VELDrA||[D] SOFTWARE DESiGN");
    EXPECT_EQ(attrAt(s, 1, 6), 0x09);
    EXPECT_EQ(attrAt(s, 1, 9), 0x09);
}

TEST(Joinform, FiveLinesAndPromptsWhereTheyBelong) {
    StartFolder start;
    HeadlessMachine m;
    std::string keys = keysFor(Answers{});
    // Cuts at the last "APP\r", so the sample's path is answered and the archive's name is still
    // being asked for.
    runJoinform(m, keys.substr(0, keys.rfind("APP\r")));
    const platform::Screen& s = m.screen();
    EXPECT_EQ(firstRows(s, 17),
              "LOGO 1|LOGO 2|LOGO 3|LOGO 4|LOGO 5|"
              "Heres 5 lines where yah get to tell us a little bit about yourself.|"
              "Put anything that might give you a better chance of getting into|VELDrA here.|"
              ">one|>|>three|>four|>five|Saving Information...|"
              "WHERE IS THE ANSi/Gif/Program/MOD YOU WISH TO INCLUDE? ..\\MYART.ANS|"
              "WHAT WILL YOU CALL THE APPLICATION ZIP NAME?|");
    EXPECT_EQ(attrAt(s, 1, 6), 0x0F);
    EXPECT_EQ(attrAt(s, 1, 9), 0x09);  // ">"
    EXPECT_EQ(attrAt(s, 2, 9), 0x01);  // typed in blue
    EXPECT_EQ(attrAt(s, 1, 14), 0x0F);
    EXPECT_EQ(attrAt(s, 56, 15), 0x0F);  // the answer starts in column 56
    EXPECT_EQ(s.cell(56, 15).ch, '.');
    EXPECT_EQ(s.cursorRow(), 16);
    // This question is just 44 characters long, yet its answer also starts in column 56, lined up
    // with the one above. Trailing blanks do not show in the row text.
    EXPECT_EQ(s.cursorCol(), 56);
    // The application is written before the prompts, in TEMP, where the program now works.
    EXPECT_EQ(fs::current_path(), start.dir.root / "TEMP");
    // The current folder is TEMP here. The sample is missing from it because the copy waits for
    // the archive's name.
    EXPECT_EQ(ScratchDir::list(), "VELDRA.APP");
}

TEST(Joinform, ClosingScreenAndTheNameAsTyped) {
    StartFolder start;
    HeadlessMachine m;
    Answers a;
    // The file made is APP.ZIP, but the closing message repeats the bare "APP" that was typed.
    RunResult r = runJoinform(m, keysFor(a));
    EXPECT_EQ(r.code, 0);
    const platform::Screen& s = m.screen();
    EXPECT_EQ(platform::dumpText(s), R"(LOGO 1
LOGO 2
LOGO 3
LOGO 4
LOGO 5
Heres 5 lines where yah get to tell us a little bit about yourself.
Put anything that might give you a better chance of getting into
VELDrA here.
>one
>
>three
>four
>five
Saving Information...
WHERE IS THE ANSi/Gif/Program/MOD YOU WISH TO INCLUDE? ..\MYART.ANS
WHAT WILL YOU CALL THE APPLICATION ZIP NAME?           APP
        1 file(s) copied
Done.
Now Send APP to any VELDrA Site, and We'll look over it!






)");
    EXPECT_EQ(attrAt(s, 1, 19), 0x0F);
}

// The closing message names the archive as it was made when that is more than the
// ".ZIP" added to what was typed.
TEST(Joinform, ClosingMessageNamesTheArchiveMade) {
    struct NameCase {
        std::string typed, shown, made;
    };
    // The message keeps the typed name if the archive is exactly that, or that plus ".ZIP". So
    // ".x" is shown as typed although ".x.ZIP" was made, while "jo doe" plus ".ZIP" is not
    // "jo.ZIP" and the real name is shown.
    const NameCase cases[] = {
        {"jo doe", "jo.ZIP", "jo.ZIP"},  // the archiver takes the first word
        {"my pack.zip", "my.ZIP", "my.ZIP"},
        {"app.zip", "app.zip", "app.zip"},
        {"pack.a", "pack.a", "pack.a"},
        {".x", ".x", ".x.ZIP"},  // a leading dot starts the name
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        StartFolder start;
        HeadlessMachine m;
        Answers a;
        a.zip = c.typed;
        RunResult r = runJoinform(m, keysFor(a));
        EXPECT_EQ(r.code, 0);
        EXPECT_EQ(platform::rowText(m.screen(), 19), "Now Send " + c.shown + " to any VELDrA Site, and We'll look over it!");
        EXPECT_TRUE(fs::is_regular_file(c.made));
    }
}

TEST(Joinform, BreakWhileTypingEndsAtOnce) {
    struct BreakCase {
        const char* name;
        std::string keys;
        std::string screen;
        std::string left;  // the starting folder afterwards
    };
    std::string all = keysFor(Answers{});
    // The three cases break before TEMP exists, at the last text line before saving, and with
    // VELDRA.APP already in TEMP. The trailing line ends fill each screen up to 25 rows.
    const BreakCase cases[] = {
        {"in the opening question", "ye\x03",
         kOpeningQuestion + "ye*Break*\nHit any key to return to system\n" + std::string(13, '\n'),
         "MYART.ANS VELDRA.ANS"},
        {"in a five-line answer", all.substr(0, all.find("five\r")) + "fi\x03",
         kFourLinesAbout + ">fi*Break*\nHit any key to return to system\n" + std::string(11, '\n'),
         "MYART.ANS VELDRA.ANS"},
        {"in the archive's name: TEMP is taken back", all.substr(0, all.rfind("APP\r")) + "AP\x03",
         kFourLinesAbout + R"(>five
Saving Information...
WHERE IS THE ANSi/Gif/Program/MOD YOU WISH TO INCLUDE? ..\MYART.ANS
WHAT WILL YOU CALL THE APPLICATION ZIP NAME?           AP*Break*
Hit any key to return to system
)" + std::string(8, '\n'),
         "MYART.ANS VELDRA.ANS"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        StartFolder start;
        HeadlessMachine m;
        m.type(c.keys);
        // The script order matters: the break key, the closing pause, then "x" as the key that
        // answers "Hit any key". The other tests of a failing run use the same order.
        m.pause(platform::ClosingPauseMs);
        RunResult r = runJoinform(m, "x");
        EXPECT_EQ(r.code, platform::BreakExitStatus);
        EXPECT_EQ(platform::dumpText(m.screen()), c.screen);
        // The run may have ended inside TEMP, so the test returns to the root before it looks at
        // relative paths.
        fs::current_path(start.dir.root);
        EXPECT_EQ(ScratchDir::tree(), c.left);
    }
}

// The fatal report, then TEMP is taken back as after *Break*, and the next run starts.
TEST(Joinform, CommandLineLongerThan124IsIllegal) {
    struct LongCase {
        const char* name;
        Answers answers;
    };
    Answers longSample;
    // "COPY " is 5 characters and the path 3 + 117 = 120, which gives 125, one more than allowed.
    longSample.include = "..\\" + std::string(117, 'M');  // "COPY " + 120 characters
    Answers longZip;
    // The name alone is within 124; the rest of the archiver's command takes the line over the
    // limit.
    longZip.zip = std::string(104, 'Z');
    const LongCase cases[] = {
        {"sample path", longSample},
        {"archive name, after the copy", longZip},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        StartFolder start;
        HeadlessMachine m;
        m.type(keysFor(c.answers));
        m.pause(platform::ClosingPauseMs);
        RunResult r = runJoinform(m, "x");
        EXPECT_EQ(r.code, platform::FatalExitStatus);
        std::string screen = platform::dumpText(m.screen());
        EXPECT_NE(screen.find("Illegal function call in module JOINFORM at command"), std::string::npos) << screen;
        fs::current_path(start.dir.root);
        EXPECT_EQ(ScratchDir::list(), "MYART.ANS VELDRA.ANS");
        // A second run in the same folder. A TEMP left behind would make the program refuse to
        // start, so reaching the opening question shows that the folder is usable again.
        HeadlessMachine next;
        EXPECT_TRUE(runJoinform(next, "").ranOut);
        EXPECT_EQ(platform::dumpText(next.screen()), kOpeningQuestion + std::string(15, '\n'));
    }
}

TEST(Joinform, ApplicationFileThatCannotBeWrittenIsFatal) {
    StartFolder start;
    HeadlessMachine m;
    m.type(keysFor(Answers{}));
    m.pause(platform::ClosingPauseMs);
    RunResult r;
    {
        // Below the application's size: its write fails as a full disk does.
        FileSizeLimit limit(64);
        // The inner block lifts the limit as soon as the run is over, before the test goes on with
        // its checks.
        r = runJoinform(m, "x");
    }
    EXPECT_EQ(r.code, platform::FatalExitStatus);
    EXPECT_EQ(platform::dumpText(m.screen()), kFourLinesAbout + R"(>five
Saving Information...
Disk full in module JOINFORM at writing VELDRA.APP
Hit any key to return to system
)" + std::string(9, '\n'));
    fs::current_path(start.dir.root);
    // The cut application goes with TEMP, as after *Break*.
    EXPECT_EQ(ScratchDir::list(), "MYART.ANS VELDRA.ANS");
}

// Where a write of the run fails: a full disk (a small tmpfs of the test's own) and the
// file-size limit, each at VELDRA.APP, at the sample's copy and at the archive, and a
// read-only folder. Each time: the message, exit 1, no TEMP left, an older archive as it
// was, and the next run starts.
TEST(Joinform, AFailedWriteLeavesNoTempAndTheOlderArchive) {
    enum Fault { FullDisk, SizeLimit, ReadOnly };
    struct Case {
        const char* name;
        Fault fault;
        size_t sample;   // bytes of incompressible art
        rlim_t limit;    // the file-size limit, or the disk's size in kilobytes
        std::string said;
    };
    const std::string notCopied = "Disk full - MYART.ANS\n        0 file(s) copied\n"
                                  "No archive was made: the sample could not be copied whole into TEMP.\n";
    const std::string notZipped = "        1 file(s) copied\nNo archive was made: APP.ZIP could not be written.\n"
                                  "The one that was there is as it was.\n";
    const std::string notSaved = "Saving Information...\nDisk full in module JOINFORM at writing VELDRA.APP\n";
    // On the 256 KB disk, 150000 bytes do not fit twice, so the copy fails; 100000 fit twice but
    // leave about 62000, too few for an archive of data that does not shrink. The size limit
    // applies to each file: 64 is below the application's size, 4096 below the 6000-byte copy, and
    // 6300 lets the copy through but not the archive, which adds the application and the ZIP
    // headers.
    const Case cases[] = {
        {"a full disk at VELDRA.APP", FullDisk, 1000, 256, notSaved},
        {"a full disk at the sample's copy", FullDisk, 150000, 256, notCopied},
        {"a full disk at the archive", FullDisk, 100000, 256, notZipped},
        {"the file-size limit at VELDRA.APP", SizeLimit, 1000, 64, notSaved},
        {"the file-size limit at the sample's copy", SizeLimit, 6000, 4096, notCopied},
        {"the file-size limit at the archive", SizeLimit, 6000, 6300, notZipped},
        {"a read-only folder", ReadOnly, 1000, 256,
         "Saving Information...\nUnable to create directory\n"
         "The work folder TEMP could not be made: nothing was saved.\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchDir scratch;
        std::unique_ptr<SmallDisk> disk;
        // The size-limit cases run in the scratch folder itself; the other two faults need a disk
        // of their own that can be filled or made read-only.
        if (c.fault != SizeLimit) {
            disk = std::make_unique<SmallDisk>(static_cast<int>(c.limit));
            // A host that cannot provide the small disk skips the case with a printed reason
            // instead of failing the test.
            if (!disk->ready()) {
                std::printf("skipped \"%s\": %s\n", c.name, disk->whyNot().c_str());
                continue;
            }
            fs::current_path(disk->path());
        }
        ScratchDir::write("VELDRA.ANS", kLogo);
        std::string art(c.sample, '\0');
        uint32_t x = 12345;
        // A number generator that wraps at 32 bits, of which the top byte is used. The fixed start
        // gives the same art on each run, and its noise keeps the archiver from shrinking it,
        // which the sizes in the table rely on.
        for (char& b : art) b = static_cast<char>((x = x * 1103515245 + 12345) >> 24);
        ScratchDir::write("MYART.ANS", art);
        // The older archive has to be made before the disk is filled, made read-only or put under
        // a limit, or this step would fail itself.
        ASSERT_EQ(runShell("zip -q APP.ZIP VELDRA.ANS").status, 0);
        const std::string oldZip = ScratchDir::read("APP.ZIP");
        const fs::path start = fs::current_path();
        // The disk fills while the application is written: room for TEMP, none for its file.
        if (c.fault == FullDisk && c.sample == 1000) disk->fill();
        if (c.fault == ReadOnly) {
            ASSERT_TRUE(disk->makeReadOnly());
        }
        // Taken after the set-up, so whatever fill() may have left is part of the picture the run
        // must restore.
        const std::string before = ScratchDir::tree();

        HeadlessMachine m;
        m.type(keysFor(Answers{}));
        m.pause(platform::ClosingPauseMs);
        RunResult r;
        {
            // Held by a pointer because just one kind of fault wants a limit. It ends with the
            // block, so the checks and the next run are not subject to it.
            std::unique_ptr<FileSizeLimit> limit;
            if (c.fault == SizeLimit) limit = std::make_unique<FileSizeLimit>(c.limit);
            r = runJoinform(m, "x");
        }
        EXPECT_EQ(r.code, platform::FatalExitStatus);
        std::string screen = platform::dumpText(m.screen());
        EXPECT_NE(screen.find(c.said), std::string::npos) << screen;
        EXPECT_EQ(screen.find("Now Send"), std::string::npos) << screen;
        fs::current_path(start);
        EXPECT_EQ(ScratchDir::tree(), before);
        // Compares contents, since the tree shows names alone and would not reveal an archive that
        // was cut or replaced.
        EXPECT_EQ(ScratchDir::read("APP.ZIP"), oldZip);
        if (c.fault == ReadOnly) continue;
        HeadlessMachine next;
        EXPECT_TRUE(runJoinform(next, "").ranOut);
        EXPECT_NE(platform::dumpText(next.screen()).find("[DO YOU HAVE AN ANSi FOR THE PACK]:"), std::string::npos);
        // Steps out of the small disk before the end of the pass destroys it.
        fs::current_path(scratch.root);
    }
}
