/*
 * Runs the whole pack viewer inside the test process and checks what a user would find afterwards.
 * A test builds a pack in memory, writes it into a scratch directory, scripts the keys on a
 * HeadlessMachine and calls packviewMain on that machine. The screen dump, exit code, files,
 * unread keys and standard error notes are then compared with exact expected values. Many tests do
 * this through one helper that returns a plain result. Those that must prepare the directory in a
 * special way, or look at the machine after an unfinished run, do the same steps by hand. The
 * current directory and the PACKVIEW_PASSWORD setting are shared by the process, so the scratch
 * directory must exist before a file is written by its bare name.
 */
#include <sys/stat.h>
#include <sys/wait.h>

#include <functional>
#include <map>
#include <memory>

#include <gtest/gtest.h>

#include "FileSizeLimit.h"
#include "HeadlessMachine.h"
#include "Packview.h"
#include "RealArt.h"
#include "RowText.h"
#include "SauceFixture.h"
#include "SmallDisk.h"
#include "pack_fixture.h"

using platform::HeadlessMachine;
using packtest::makePack;
using Keys = std::function<void(HeadlessMachine&)>;

namespace {

const std::string sub("\x1a", 1);

// What can still be checked after the machine and the scratch directory are gone. A code of -1
// means that no exit code was stored.
struct ViewerRun {
    int code = -1;
    std::string screen;  // the whole screen's text dump
    std::map<std::string, std::string> files;  // what the run left, the pack aside
    // Zero proves the program took the whole script. A higher count shows that it ended before
    // reading the last keys.
    size_t keysLeft = 0;
    // Colours by row as runs of columns: "r1 0-2:0C" is row 1, columns 0 to 2, attribute 0C.
    std::string attributes;
    std::vector<std::string> notes;  // what it left for standard error
};

// Runs the viewer in a scratch directory holding pack (none when empty) and files.
ViewerRun runViewer(const std::string& pack, const Keys& keys, std::vector<std::string> args = {},
              const std::map<std::string, std::string>& before = {}) {
    // Comes first because the writes below use bare file names, and lives until the return, so the
    // files must be read back into the result before then.
    packtest::ScratchDir dir;
    if (!pack.empty()) packtest::writeFile("VELDRA.PAC", pack);
    for (const auto& [name, bytes] : before) packtest::writeFile(name, bytes);
    HeadlessMachine m;
    // The script is queued in full before the run and must lead the program to its end. A program
    // that still wants a key when the script is empty ends in platform::ScriptExhausted instead of
    // an exit code.
    keys(m);
    ViewerRun r;
    r.code = m.run([&] { return packview::packviewMain(args); });
    r.screen = platform::dumpText(m.screen());
    for (const std::string& f : dir.files())
        if (f != "VELDRA.PAC") r.files[f] = packtest::readFile(f);
    r.keysLeft = m.keysLeft();
    r.attributes = platform::dumpAttributes(m.screen());
    r.notes = platform::takeStderrNotes();
    return r;
}

const std::string Prompt = "Push Enter to Continue: ";

// A whole screen's text dump: the banner and these rows below it, the rest empty. The
// first row is the prompt's: give what follows the prompt on it.
std::string bannerAnd(const std::string& afterPrompt, const std::vector<std::string>& rows = {}) {
    // The dump holds no blanks at the end of a row, so with nothing after the prompt its last
    // blank must go too. With text after it, the blank stays: "Push Enter to Continue: Main".
    std::vector<std::string> all = {"Compiled Pack Viewer v1.00", "Coded by the VELDRA tool kit crew",
                                    "Screens drawn by the artists of VELDRA", "",
                                    afterPrompt.empty() ? "Push Enter to Continue:" : Prompt + afterPrompt};
    all.insert(all.end(), rows.begin(), rows.end());
    std::string dump;
    for (const std::string& row : all) dump += row + "\n";
    // Pads to the 25 rows of the screen. The banner and prompt take 5, so one further row leaves
    // 19 empty ones. More than 20 further rows would give a dump longer than a screen.
    for (size_t row = all.size(); row < 25; ++row) dump += "\n";
    return dump;
}
// The screen after decompiling: the password's row left empty, then these rows.
std::string decompiled(const std::vector<std::string>& rows) { return bannerAnd("", rows); }

class Viewer : public ::testing::Test {
protected:
    // Without this, a password set in the caller's environment, or left by an earlier test, would
    // make the scripts that type the built-in one fail.
    void SetUp() override { unsetenv("PACKVIEW_PASSWORD"); }
};

}  // namespace

// The Enter answers the prompt and the first entry is shown without being asked for. The q is that
// entry's own hot key and ends the program.
TEST_F(Viewer, BannerThenMainScreenRightAfterThePrompt) {
    ViewerRun r = runViewer(makePack({{"MAIN", 'q', "Main"}}), [](HeadlessMachine& m) { m.type("\rq"); });
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.screen, bannerAnd("Main"));
    EXPECT_EQ(r.keysLeft, 0u);
}

// Each screen is one letter that does not clear the screen, so the prompt's row shows
// what was shown, in order.
TEST_F(Viewer, HotKeysAndTheViewLoop) {
    // The first case, traced: Enter shows A; b shows B, whose wait takes x, then C, whose wait
    // takes y; A comes back; B is dropped because its case differs; a ends the program. The row
    // reads ABCA.
    struct Case {
        const char* name;
        // One case builds its pack by hand: two Ctrl-Z bytes, then a record whose first name byte
        // is zero, which makes it the end marker, then the three bytes of data that its size
        // promises.
        std::string pack;
        Keys keys;
        // The letters in the order shown, the main screen's return included. With keys b, cursor
        // key, q the row is ABA: the cursor key sends two codes but ends B's wait once, so q is
        // left to end the program.
        std::string shown;
    } cases[] = {
        {"same hot key on two entries: each shown, each with its wait; case counts",
         makePack({{"A", 'a', "A"}, {"B", 'b', "B"}, {"C", 'b', "C"}}),
         [](HeadlessMachine& m) { m.type("\rbxyBa"); }, "ABCA"},
        {"one entry: other keys dropped, the end marker's hot key shows it again",
         makePack({{"A", 'q', "A"}}, "k", 'z'), [](HeadlessMachine& m) { m.type("\rxzq"); }, "AA"},
        {"an entry on the first entry's hot key is shown, then the program ends after its wait",
         makePack({{"A", 'q', "A"}, {"B", 'q', "B"}}), [](HeadlessMachine& m) { m.type("\rqk"); }, "AB"},
        {"a key without a character: 0 is the end marker's hot key, its second code dropped",
         makePack({{"A", 'q', "A"}}), [](HeadlessMachine& m) { m.type("\r"); m.pressScan(80); m.type("q"); },
         "AA"},
        {"a key without a character dropped when 0 is not accepted",
         makePack({{"A", 'q', "A"}}, "k", 'z'), [](HeadlessMachine& m) { m.type("\r"); m.pressScan(80); m.type("q"); },
         "A"},
        {"the prompt drops other keys and both codes of a key without a character",
         makePack({{"A", 'q', "A"}}), [](HeadlessMachine& m) { m.type("x"); m.pressScan(13); m.type("\rq"); }, "A"},
        {"a selected screen's wait: a key without a character counts once",
         makePack({{"A", 'q', "A"}, {"B", 'b', "B"}}, "k", 'z'),
         [](HeadlessMachine& m) { m.type("\rb"); m.pressScan(72); m.type("q"); }, "ABA"},
        {"no entries: the end marker's data is the main screen, its hot key ends",
         sub + sub + [] { auto e = packview::makeEntry("", 'e', 0, 3); e.name[0] = 0; return packview::encodeRecord(e); }() + "END",
         [](HeadlessMachine& m) { m.type("\rxe"); }, "END"},
        {"no entries, end marker of size 0: nothing shown",
         makePack({}, "", 'e'), [](HeadlessMachine& m) { m.type("\re"); }, ""},
        {"/DECOMP is not the switch: view mode", makePack({{"A", 'q', "A"}}),
         [](HeadlessMachine& m) { m.type("\rq"); }, "A"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> args;
        // The case's name decides its arguments: a name starting with /DECOMP gets that parameter.
        // Renaming such a case would change what it tests.
        if (std::string(c.name).starts_with("/DECOMP")) args = {"/DECOMP"};
        ViewerRun r = runViewer(c.pack, c.keys, args);
        EXPECT_EQ(r.code, 0);
        EXPECT_EQ(r.screen, bannerAnd(c.shown));
        // Proves that dropped keys were really read and thrown away, not left waiting.
        EXPECT_EQ(r.keysLeft, 0u);
    }
}

TEST_F(Viewer, PausesWantAFreshEnter) {
    // Typed ahead of the first pause: a, Enter and a cursor key. They are thrown away,
    // the cursor key answered with one "No!"; each pause then takes its own Enter.
    ViewerRun r = runViewer(makePack({{"A", 'q', "X@Y@Z"}}), [](HeadlessMachine& m) {
        // The first Enter belongs to the prompt. The rest is already waiting when the "@" after X
        // is reached, so the second Enter must not end that pause.
        m.type("\ra\r");
        m.pressScan(75);
        m.pause(50);
        m.type("\r");
        m.pause(50);
        // The k neither ends the second pause nor leaves a mark on the screen; the Enter after it
        // brings Z.
        m.type("k\r");
        m.pause(50);
        m.type("q");
    });
    EXPECT_EQ(r.code, 0);
    // The "@" signs are not shown, and "No!" stays on the row between X and Y.
    EXPECT_EQ(r.screen, bannerAnd("XNo!YZ"));
    EXPECT_EQ(r.keysLeft, 0u);
}

TEST_F(Viewer, ScreensGoThroughTheAnsiConsole) {
    // The clear also wipes the banner and sends the cursor home, so Red lands on row 1. Positions
    // in the escape code count from one: 3;5 is the third row with four blanks before the word.
    ViewerRun r = runViewer(makePack({{"A", 'q', "\x1b[2J\x1b[1;31mRed\x1b[0m\x1b[3;5Hgrey"}}),
                      [](HeadlessMachine& m) { m.type("\rq"); });
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.screen, "Red\n\n    grey\n" + std::string(22, '\n'));
    // Bold red is attribute 0C, bright plus red. The dump counts columns from zero, so Red fills 0
    // to 2. After the reset all is 07, the word grey included, so the other rows are one run each.
    std::string attributes = "r1 0-2:0C 3-79:07\n";
    for (int row = 2; row <= 25; ++row) attributes += "r" + std::to_string(row) + " 0-79:07\n";
    EXPECT_EQ(r.attributes, attributes);
}

// Art as boards carry it today: converted to Unix line ends, a SAUCE trailer whose fields
// hold "@". Each screen shows as anstype shows the file (nothing from the first Ctrl-Z on,
// no pause there), and decompiling gives back every byte.
TEST_F(Viewer, TodaysArtShowsAsAnstypeShowsIt) {
    // These "@" signs come after the picture's end. Taken for pauses, they would stop the run at
    // the wrong place.
    saucefixture::Fields sauce;
    sauce.title = "mail me@board";
    sauce.comments = {"@ in a comment"};
    saucefixture::Fields ice;
    ice.flags = 1;  // drawn with the blink bit as a bright background
    // Covers bare line feeds, DOS line ends with a lone line feed among them, an end mark that
    // lies beyond the first chunk, and the flag for bright backgrounds.
    std::vector<std::string> art = {
        "\x1b[0;1;33mTOP\n\x1b[44m  blue row\n\x1b[0m\n\nlast, no line end" + saucefixture::trailer(sauce),
        "DOS rows\r\nkeep \n their rule\r\n" + sub + "@ after the end is no pause",
        // The first CR in the first chunk, the first Ctrl-Z in the second.
        "\x1b[2JDOS\r\n" + std::string(5000, 'x') + sub + "@ no pause" + saucefixture::trailer(sauce),
        "\x1b[5;44mbright blue, not blinking\n" + saucefixture::trailer(ice),
    };
    std::string real;
    // The real picture is an extra: when it cannot be read, the test goes on with the four above.
    if (realart::readFile(realart::artPath("alpha-king-moebius-masked.ans"), real)) art.push_back(real);
    // The main screen resets the colour and clears, so the banner and prompt do not show around
    // the picture chosen next.
    std::vector<packtest::Screen> screens = {{"MAIN", 'q', "\x1b[0m\x1b[2J"}};
    // Hot keys are the digits from '1' on, which is enough for nine pictures. The loop below works
    // out the same digit to choose one.
    for (size_t i = 0; i < art.size(); ++i)
        screens.push_back({"ART" + std::to_string(i), static_cast<uint8_t>('1' + i), art[i]});
    const std::string pack = makePack(screens);

    for (size_t i = 0; i < art.size(); ++i) {
        SCOPED_TRACE(i);
        packtest::ScratchDir dir;
        packtest::writeFile("VELDRA.PAC", pack);
        HeadlessMachine m;
        // Enter, then the picture's digit, and nothing more. The run breaks off at the wait after
        // the picture, before the main screen could replace it.
        m.type("\r" + std::string(1, static_cast<char>('1' + i)));
        // The screen is left where it waits for its key.
        EXPECT_THROW(m.run([] { return packview::packviewMain({}); }), platform::ScriptExhausted);
        // The reference: the same bytes drawn without the pack or the viewer.
        realart::Rendered anstype(art[i]);
        EXPECT_EQ(platform::dumpText(m.screen()) + platform::dumpAttributes(m.screen()),
                  platform::dumpText(anstype.screen) + platform::dumpAttributes(anstype.screen));
        // Compared apart from the dumps, since the same attribute byte means blinking or a bright
        // background depending on this mode.
        EXPECT_EQ(m.screen().brightBackgrounds(), anstype.screen.brightBackgrounds());
        // The cursor must match as well: line ends or trailer bytes handled differently could move
        // it and leave the picture the same.
        EXPECT_EQ(m.screen().cursorRow(), anstype.screen.cursorRow());
        EXPECT_EQ(m.screen().cursorCol(), anstype.screen.cursorCol());
    }

    ViewerRun decompiled = runViewer(pack, [](HeadlessMachine& m) { m.type("GlyPhs\r"); }, {"/decompile"});
    EXPECT_EQ(decompiled.code, 0);
    // A file that was not written reads here as an empty string through the map's operator, so it
    // fails as a mismatch.
    for (size_t i = 0; i < art.size(); ++i) EXPECT_EQ(decompiled.files["ART" + std::to_string(i) + ".ANS"], art[i]);
}

TEST_F(Viewer, SwitchRules) {
    struct Case {
        std::vector<std::string> params;
        int found;
    } cases[] = {
        {{"/decompile"}, 1}, {{"-DeCompile"}, 1},           {{"x", "/decompile"}, 2},
        {{"/decompile", "/DECOMPILE"}, 2}, {{"/DECOMP"}, 0}, {{"/decompilex"}, 0},
        {{"//decompile"}, 0}, {{}, 0},                       {{"/decompile x"}, 1},
        {{"x\t/decompile"}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.params));
        EXPECT_EQ(packview::findSwitch(packview::splitParameters(c.params), "DECOMPILE"), c.found);
    }
}

TEST_F(Viewer, DecompileWritesEveryEntryByteForByte) {
    // Longer than one chunk, and made of a byte above 127, so that both a lost chunk and a changed
    // character would show.
    const std::string big(10000, '\xdb');
    std::string pack = makePack({{"MAIN", 'q', "\x1b[0mmain @ pause"},
                                 {"BIG", 'b', big},
                                 {"EMPTY", 'e', ""},
                                 {"MAIN", 'm', "second MAIN"}},
                                "a longer key text");
    // The only Enter is the password's. The "@" in the first MAIN must therefore not pause here,
    // or the script would run out.
    ViewerRun r = runViewer(pack, [](HeadlessMachine& m) { m.type("GlyPhs\r"); }, {"/decompile"});
    EXPECT_EQ(r.code, 0);
    // The password is never shown.
    EXPECT_EQ(r.screen, decompiled({"Writting MAIN ... Done.", "Writting BIG ... Done.", "Writting EMPTY ... Done.",
                                    "Writting MAIN ... Done.", "Decompiled!"}));
    // Four entries give three files: the second MAIN replaces the first. An entry of size 0 still
    // makes an empty file.
    EXPECT_EQ(r.files, (std::map<std::string, std::string>{
                           {"MAIN.ANS", "second MAIN"}, {"BIG.ANS", big}, {"EMPTY.ANS", ""}}));
}

TEST_F(Viewer, DecompileTwentyFourEntriesAndNone) {
    std::vector<packtest::Screen> screens;
    // Hot keys A to X. The data differs for each entry, so a file that got its neighbour's bytes
    // would be noticed.
    for (int i = 0; i < 24; ++i) screens.push_back({"S" + std::to_string(i), static_cast<uint8_t>('A' + i), "#" + std::to_string(i)});
    ViewerRun full = runViewer(makePack(screens), [](HeadlessMachine& m) { m.type("GlyPhs\r"); }, {"-DeCompile"});
    EXPECT_EQ(full.code, 0);
    ASSERT_EQ(full.files.size(), 24u);
    // The last entry stands for the rest. The screen is not compared, because 24 rows of messages
    // below the banner do not fit and it scrolls.
    EXPECT_EQ(full.files["S23.ANS"], "#23");

    // A pack without entries is no error: the end message comes at once, and no file is made.
    ViewerRun none = runViewer(makePack({}), [](HeadlessMachine& m) { m.type("GlyPhs\r"); }, {"/DECOMPILE"});
    EXPECT_EQ(none.code, 0);
    EXPECT_EQ(none.screen, decompiled({"Decompiled!"}));
    EXPECT_TRUE(none.files.empty());
}

TEST_F(Viewer, PasswordSetting) {
    const std::string pack = makePack({{"A", 'q', "A"}});
    struct Case {
        const char* name;
        // Null removes the variable, while an empty string sets it to nothing. Both must lead to
        // the built-in password.
        const char* setting;  // PACKVIEW_PASSWORD, or null
        std::string typed;
        bool decompiles;
    } cases[] = {
        {"built-in password", nullptr, "GlyPhs", true},
        {"letter case counts", nullptr, "glyphs", false},
        {"empty setting means the built-in one", "", "GlyPhs", true},
        {"the setting replaces the built-in one", "s3cret pass", "s3cret pass", true},
        {"the built-in one no longer works", "s3cret", "GlyPhs", false},
        {"Ctrl+C gives up: view mode", nullptr, "Gly\x03", false},
        // The keyboard gives CP437 codes for typed UTF-8: e acute is 0x82.
        {"a setting outside ASCII is typed as the keyboard gives it", "Glyph\xc3\xa9", "Glyph\x82", true},
        {"its UTF-8 bytes typed one by one do not match", "Glyph\xc3\xa9", "Glyph\xc3\xa9", false},
        {"a setting no key can give matches nothing, not even an empty line", "\xe6\x97\xa5", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.setting) setenv("PACKVIEW_PASSWORD", c.setting, 1); else unsetenv("PACKVIEW_PASSWORD");
        // Ctrl+C (code 3) ends the password input by itself, so no Enter is added after it. The
        // final q is there for view mode, where it ends the program.
        ViewerRun r = runViewer(pack, [&](HeadlessMachine& m) { m.type(c.typed + (!c.typed.empty() && c.typed.back() == 3 ? "" : "\r")); m.type("q"); },
                          {"/decompile"});
        EXPECT_EQ(r.code, 0);
        if (c.decompiles) {
            EXPECT_EQ(r.files.count("A.ANS"), 1u);
            EXPECT_EQ(r.screen, decompiled({"Writting A ... Done.", "Decompiled!"}));
            EXPECT_EQ(r.keysLeft, 1u);
        } else {
            // Straight on to view mode on the next row, with no message.
            EXPECT_TRUE(r.files.empty());
            EXPECT_EQ(r.screen, decompiled({"A"}));
            // View mode took the q. A wrong password is thus no error exit: the code is 0 in both
            // branches.
            EXPECT_EQ(r.keysLeft, 0u);
        }
    }
    unsetenv("PACKVIEW_PASSWORD");
}

TEST_F(Viewer, ErrorExits) {
    // Each of BIG's first two chunks ends by clearing the screen, so that in view mode the
    // message stands alone on a cleared screen.
    const std::string chunk = std::string(packview::ChunkSize - 4, 'x') + "\x1b[2J";
    // Two whole chunks and a tail of 808 bytes. BIG is the last entry, so its tail is also the end
    // of the pack.
    const std::string big = chunk + chunk + std::string(808, 'z');
    const std::string good = makePack({{"MAIN", 'q', "main"}, {"BIG", 'b', big}});
    // Takes 100 bytes off the tail and leaves 708. Both whole chunks are still there, which is why
    // the expected BIG.ANS is chunk + chunk, without the partial third one.
    const std::string cut = good.substr(0, good.size() - 100);
    // Built with packHead directly to get a record with size -1. MAIN before it is sound and must
    // still be written.
    const std::string refused =
        packview::packHead("", "", std::vector{packview::makeEntry("MAIN", 'q', 0, 4), packview::makeEntry("BAD", 'b', 0, -1)}, 0) +
        "main";
    // One message serves for a head cut short, data cut short and a record that is refused.
    const std::string cutShort = "VELDRA.PAC cut short/corrupted";
    struct Case {
        const char* name;
        std::string pack;
        std::vector<std::string> args;
        std::string typed;
        // Files put there before the run, to check that a failed entry leaves older work alone,
        // also when its name differs in letter case.
        std::map<std::string, std::string> before;
        std::string screen;
        std::map<std::string, std::string> files;
        // The default lets cases that write nothing to standard error leave this out.
        std::vector<std::string> notes = {};
    } cases[] = {
        {"missing pack in view mode", "", {}, "\r", {}, bannerAnd("VELDRA.PAC not found"), {}},
        {"missing pack, reported after the password", "", {"/decompile"}, "GlyPhs\r", {},
         decompiled({"VELDRA.PAC not found"}), {}},
        {"cut head", good.substr(0, 30), {}, "\r", {}, bannerAnd(cutShort), {}},
        {"entry cut short in decompile mode: what came stays", cut, {"/decompile"}, "GlyPhs\r", {},
         decompiled({"Writting MAIN ... Done.", "Writting BIG ... " + cutShort}),
         {{"MAIN.ANS", "main"}, {"BIG.ANS", chunk + chunk}},
         {"packview: BIG.ANS is incomplete (the pack is cut short)"}},
        {"entry cut short: a file that was there is kept", cut, {"/decompile"}, "GlyPhs\r",
         {{"BIG.ANS", "old art"}}, decompiled({"Writting MAIN ... Done.", "Writting BIG ... " + cutShort}),
         {{"MAIN.ANS", "main"}, {"BIG.ANS", "old art"}},
         {"packview: BIG.ANS was not written (the pack is cut short); the file there is as it was"}},
        {"entry cut short: a file there in another letter case is kept", cut, {"/decompile"}, "GlyPhs\r",
         {{"big.ans", "old art"}}, decompiled({"Writting MAIN ... Done.", "Writting BIG ... " + cutShort}),
         {{"MAIN.ANS", "main"}, {"big.ans", "old art"}},
         {"packview: big.ans was not written (the pack is cut short); the file there is as it was"}},
        {"entry cut short in view mode: the whole chunks before the cut are shown", cut, {}, "\rb", {},
         cutShort + "\n" + std::string(24, '\n'), {}},
        {"a refused record (negative size) leaves no file", refused, {"/decompile"}, "GlyPhs\r", {},
         decompiled({"Writting MAIN ... Done.", "Writting BAD ... " + cutShort}), {{"MAIN.ANS", "main"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The scripts hold no spare keys, so an error that waited for a key would exhaust them.
        ViewerRun r = runViewer(c.pack, [&](HeadlessMachine& m) { m.type(c.typed); }, c.args, c.before);
        EXPECT_EQ(r.code, 1);
        EXPECT_EQ(r.screen, c.screen);
        // Compares names as well as bytes, so a leftover temporary file or a second BIG.ANS beside
        // big.ans would fail here.
        EXPECT_EQ(r.files, c.files);
        EXPECT_EQ(r.notes, c.notes);
    }
}

// Only a missing pack is "not found": what stands in its place is named, and a FIFO is
// never waited on.
TEST_F(Viewer, APackThatCannotBeReadIsNamedForWhatItIs) {
    struct Case {
        const char* name;
        // Puts something under the pack's name in the current directory, so it has to run after
        // the scratch directory is made. An ASSERT in it leaves the lambda alone, not the test.
        std::function<void()> make;
        std::string message;
    };
    // A vector, because the last case is added only when the user is not root.
    std::vector<Case> cases = {
        {"a folder", [] { mkdir("VELDRA.PAC", 0755); }, "VELDRA.PAC is a folder, not a file"},
        {"a FIFO", [] { mkfifo("VELDRA.PAC", 0644); }, "VELDRA.PAC is a FIFO, not a file"},
        {"a device", [] { ASSERT_EQ(symlink("/dev/zero", "VELDRA.PAC"), 0); }, "VELDRA.PAC is a device, not a file"},
        {"a link to nowhere", [] { ASSERT_EQ(symlink("NOWHERE", "VELDRA.PAC"), 0); }, "VELDRA.PAC not found"},
    };
    // Root reads a file without read permission.
    if (geteuid() != 0)
        cases.push_back({"unreadable", [] { packtest::writeFile("VELDRA.PAC", "x"); chmod("VELDRA.PAC", 0); },
                         "VELDRA.PAC cannot be read (Permission denied)"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        packtest::ScratchDir dir;
        c.make();
        HeadlessMachine m;
        m.type("\r");
        // A plain open of a FIFO for reading blocks until a writer comes, and /dev/zero never
        // ends, so a viewer that just opened and read them would hang here.
        EXPECT_EQ(m.run([] { return packview::packviewMain({}); }), 1);
        EXPECT_EQ(platform::dumpText(m.screen()), bannerAnd(c.message));
    }
}

TEST_F(Viewer, EntryNamesThatWouldBePathsAreSkipped) {
    // Each bad name has its own reason: a parent folder, a slash, a drive colon, dots alone, a
    // backslash and a control code. GOOD comes last to show that the run goes on after the skips.
    std::string pack = makePack({{"../ESC", 'a', "up"}, {"A/B", 'b', "sub"}, {"C:X", 'c', "drive"}, {"..", 'd', "dots"},
                                 {"A\\B", 'e', "back"}, {"BEL\x07", 'g', "ctl"}, {"GOOD", 'h', "ok"}});
    ViewerRun r = runViewer(pack, [](HeadlessMachine& m) { m.type("GlyPhs\r"); }, {"/decompile"});
    EXPECT_EQ(r.code, 0);
    const std::string skipped = " ... Skipped: not a plain file name.";
    EXPECT_EQ(r.screen, decompiled({"Writting ../ESC" + skipped, "Writting A/B" + skipped, "Writting C:X" + skipped,
                                    "Writting .." + skipped, "Writting A\\B" + skipped, "Writting BEL•" + skipped,
                                    "Writting GOOD ... Done.", "Decompiled!"}));
    // Skipped entries leave nothing behind, and the exit code is still 0.
    EXPECT_EQ(r.files, (std::map<std::string, std::string>{{"GOOD.ANS", "ok"}}));
    // The file list covers the scratch directory, so a file that "../ESC" put one level up needs a
    // look of its own.
    struct stat st {};
    EXPECT_NE(stat("/tmp/ESC.ANS", &st), 0);

    // An empty name (length 0, first name byte set) would make the file ".ANS".
    packview::PackEntry empty = packview::makeEntry("Z", 'z', 0, 2);
    // The first name byte stays 'Z'. Were it zero, the record would be taken for the end marker
    // and not for an entry.
    empty.nameLength = 0;
    ViewerRun e = runViewer(packview::packHead("", "", std::vector{empty}, 0) + "hi",
                            [](HeadlessMachine& m) { m.type("GlyPhs\r"); }, {"/decompile"});
    EXPECT_EQ(e.code, 0);
    // Two blanks stand in a row here: one after "Writting", one before the dots, with the empty
    // name between them.
    EXPECT_EQ(e.screen, decompiled({"Writting " + skipped, "Decompiled!"}));
    EXPECT_TRUE(e.files.empty());
}

TEST_F(Viewer, ControlCodesInANameShowTheirGlyphs) {
    // If the console obeyed these codes, the backspace would eat the B and the carriage return
    // would send the rest over the start of the row. Such a name is also refused as a file name.
    ViewerRun r = runViewer(makePack({{"AB\bC\rD\a", 'a', "x"}, {"OK", 'o', "y"}}),
                            [](HeadlessMachine& m) { m.type("GlyPhs\r"); }, {"/decompile"});
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.screen, decompiled({"Writting AB◘C♪D• ... Skipped: not a plain file name.", "Writting OK ... Done.",
                                    "Decompiled!"}));
}

TEST_F(Viewer, AReadOnlyFileIsNotReplaced) {
    packtest::ScratchDir dir;
    packtest::writeFile("VELDRA.PAC", makePack({{"MAIN", 'q', "new"}}));
    packtest::writeFile("main.ans", "old");
    // On POSIX, renaming over a file asks for write permission on the folder, not on the file, so
    // this mode alone would not stop a replacement made that way.
    chmod("main.ans", 0444);
    HeadlessMachine m;
    m.type("GlyPhs\r");
    int code = m.run([] { return packview::packviewMain({"/decompile"}); });
    // The exit code repeats the number in the message. Pack faults and a full disk end with 1
    // instead.
    EXPECT_EQ(code, 5);
    EXPECT_EQ(platform::dumpText(m.screen()),
              decompiled({"Writting MAIN ...", "Runtime error 5 at emitEntry (Permission denied)"}));
    EXPECT_EQ(packtest::readFile("main.ans"), "old");
    // The old file keeps its lower-case name, and neither MAIN.ANS nor a temporary file is left
    // beside it.
    EXPECT_EQ(dir.files(), (std::vector<std::string>{"VELDRA.PAC", "main.ans"}));
}

TEST_F(Viewer, GeneralFailureNamesTheErrorNumber) {
    // A directory where the output file should go: the system refuses the replacement.
    packtest::ScratchDir dir;
    packtest::writeFile("VELDRA.PAC", makePack({{"MAIN", 'q', "main"}}));
    // Reported with the same number and words as a read-only file, though the obstacle is another.
    mkdir("MAIN.ANS", 0755);
    HeadlessMachine m;
    m.type("GlyPhs\r");
    int code = m.run([] { return packview::packviewMain({"/decompile"}); });
    EXPECT_EQ(code, 5);
    EXPECT_EQ(platform::dumpText(m.screen()),
              decompiled({"Writting MAIN ...", "Runtime error 5 at emitEntry (Permission denied)"}));
    // The directory is still there, and the new data was not left under some other name.
    EXPECT_EQ(dir.files(), (std::vector<std::string>{"MAIN.ANS", "VELDRA.PAC"}));
}

TEST_F(Viewer, OutOfRoom) {
    // The file size limit stands in for a full disk, in a child so that it binds nothing else.
    packtest::ScratchDir dir;
    packtest::writeFile("VELDRA.PAC", makePack({{"SMALL", 'q', "fits"}, {"BIG", 'b', std::string(20000, 'x')}}));
    // Not in the pack, so it must come through the run untouched.
    packtest::writeFile("OLD.ANS", "");
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    // The child does the whole run and sends its findings back as text, since EXPECT failures in
    // it would not reach the parent's test result.
    pid_t child = fork();
    if (child == 0) {
        close(fds[0]);
        // SMALL's 4 bytes fit under 6000; BIG's 20000 do not.
        FileSizeLimit limit(6000);
        HeadlessMachine m;
        m.type("GlyPhs\r");
        int code = m.run([] { return packview::packviewMain({"/decompile"}); });
        std::string report = std::to_string(code) + "|" + platform::dumpText(m.screen());
        for (const std::string& note : platform::takeStderrNotes()) report += "|" + note;
        // _exit skips the exit handlers and buffered output inherited from the parent, which would
        // otherwise run or be printed a second time.
        if (write(fds[1], report.data(), report.size()) < 0) _exit(99);
        _exit(0);
    }
    // As long as the parent holds a write end itself, the read loop below never sees the end of
    // the pipe.
    close(fds[1]);
    std::string report;
    char buf[512];
    ssize_t n;
    while ((n = read(fds[0], buf, sizeof buf)) > 0) report.append(buf, static_cast<size_t>(n));
    // The pipe is emptied before waiting for the child. The other way round, a report larger than
    // the pipe's buffer would leave both waiting for each other.
    close(fds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_EQ(report, "1|" + decompiled({"Writting SMALL ... Done.", "Writting BIG ... Out of Room"}) +
                          "|packview: BIG.ANS is incomplete (Disk full)");
    // The file is filled exactly to the limit and stays under its own name, with the note on
    // standard error telling that it is incomplete.
    EXPECT_EQ(packtest::readFile("BIG.ANS"), std::string(6000, 'x'));
    EXPECT_EQ(dir.files(), (std::vector<std::string>{"BIG.ANS", "OLD.ANS", "SMALL.ANS", "VELDRA.PAC"}));
}

// Decompiling where a write fails: a full disk (a small tmpfs) and the file-size limit,
// each at the first entry and at a later one, a file of that name there before, and a
// read-only folder. Each time: the message, the exit code, the files before the failure
// whole, the cut one under its name only with a word on stderr, an older one kept.
TEST_F(Viewer, DecompileFaults) {
    enum Fault { FullDisk, SizeLimit, ReadOnly };
    const std::string big(100000, 'x');
    const std::string pack = makePack({{"SMALL", 'q', "fits"}, {"BIG", 'b', big}});
    struct Case {
        const char* name;
        Fault fault;
        // Moves the fault forward from BIG to SMALL, whose 4 bytes would otherwise still find
        // room.
        bool fillFirst;  // the disk full before the first entry
        std::map<std::string, std::string> before;
        int code;
        std::vector<std::string> rows;  // below the password's
        // In sorted order, as the directory listing is sorted before the comparison. The file that
        // fills the disk is listed too.
        std::vector<std::string> files;  // beside the pack
        std::vector<std::string> notes;
    } cases[] = {
        {"a full disk at the first entry", FullDisk, true, {}, 1, {"Writting SMALL ... Out of Room"},
         {"FILLER", "SMALL.ANS"}, {"packview: SMALL.ANS is incomplete (Disk full)"}},
        {"a full disk at a later entry", FullDisk, false, {}, 1, {"Writting SMALL ... Done.", "Writting BIG ... Out of Room"},
         {"BIG.ANS", "SMALL.ANS"}, {"packview: BIG.ANS is incomplete (Disk full)"}},
        {"a full disk at a file there before", FullDisk, false, {{"BIG.ANS", "old art"}}, 1,
         {"Writting SMALL ... Done.", "Writting BIG ... Out of Room"}, {"BIG.ANS", "SMALL.ANS"},
         {"packview: BIG.ANS was not written (Disk full); the file there is as it was"}},
        {"the file-size limit at the first entry", SizeLimit, false, {}, 1, {"Writting SMALL ... Out of Room"},
         {"SMALL.ANS"}, {"packview: SMALL.ANS is incomplete (Disk full)"}},
        {"the file-size limit at a later entry", SizeLimit, false, {}, 1,
         {"Writting SMALL ... Done.", "Writting BIG ... Out of Room"},
         {"BIG.ANS", "SMALL.ANS"}, {"packview: BIG.ANS is incomplete (Disk full)"}},
        {"a read-only folder", ReadOnly, false, {}, 5,
         {"Writting SMALL ...", "Runtime error 5 at emitEntry (Permission denied)"}, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        packtest::ScratchDir scratch;
        // Declared after the scratch directory, so it is destroyed first. The size-limit cases
        // leave it null and run in the scratch directory.
        std::unique_ptr<SmallDisk> disk;
        if (c.fault != SizeLimit) {
            // Room for the pack and SMALL, not for BIG.
            disk = std::make_unique<SmallDisk>(160);
            // Not every system can provide such a disk. The case is then passed over with a
            // printed reason, and the current directory has not been changed yet.
            if (!disk->ready()) {
                std::printf("skipped \"%s\": %s\n", c.name, disk->whyNot().c_str());
                continue;
            }
            std::filesystem::current_path(disk->path());
        }
        packtest::writeFile("VELDRA.PAC", pack);
        // Makes sure the pack itself fitted. A pack cut by the small disk would produce a
        // different error from the one tested.
        ASSERT_EQ(packtest::readFile("VELDRA.PAC"), pack);
        for (const auto& [name, bytes] : c.before) packtest::writeFile(name, bytes);
        // Filling, and making the disk read-only below, must wait until the pack and the older
        // files are written.
        if (c.fillFirst) disk->fill();
        if (c.fault == ReadOnly) {
            ASSERT_TRUE(disk->makeReadOnly());
        }
        HeadlessMachine m;
        m.type("GlyPhs\r");
        int code;
        {
            // Room for SMALL (or two bytes of it), not for BIG.
            std::unique_ptr<FileSizeLimit> limit;
            // The case's name chooses the limit. With 2 bytes SMALL stops after "fi"; with 6000 it
            // is complete and BIG stops. The limit is set after the pack is written, since the
            // pack is over 100000 bytes, and lifted at the end of the block.
            if (c.fault == SizeLimit) limit = std::make_unique<FileSizeLimit>(std::string(c.name).ends_with("first entry") ? 2 : 6000);
            code = m.run([] { return packview::packviewMain({"/decompile"}); });
        }
        EXPECT_EQ(code, c.code);
        EXPECT_EQ(platform::dumpText(m.screen()), decompiled(c.rows));
        std::vector<std::string> files;
        for (const auto& e : std::filesystem::directory_iterator(".")) {
            if (e.path().filename() != "VELDRA.PAC") files.push_back(e.path().filename());
        }
        // A directory iterator gives no fixed order.
        std::sort(files.begin(), files.end());
        EXPECT_EQ(files, c.files);
        EXPECT_EQ(platform::takeStderrNotes(), c.notes);
        if (c.rows[0] == "Writting SMALL ... Done.") {
            EXPECT_EQ(packtest::readFile("SMALL.ANS"), "fits");
        }
        if (c.before.count("BIG.ANS")) {
            EXPECT_EQ(packtest::readFile("BIG.ANS"), "old art");
        } else if (std::count(c.files.begin(), c.files.end(), "BIG.ANS")) {
            // How much fits depends on the disk, so the length is not fixed: the file must be
            // shorter than BIG and match its beginning byte for byte.
            std::string cut = packtest::readFile("BIG.ANS");
            EXPECT_LT(cut.size(), big.size());
            EXPECT_EQ(cut, big.substr(0, cut.size()));
        }
        // Steps off the disk before it is destroyed at the end of this round, so the process is
        // not left with a current directory that is gone.
        std::filesystem::current_path(scratch.root);
    }
}

// Both lookups ignore letter case: the pack is found as veldra.pac, and entry MAIN replaces
// main.ans under its existing name instead of adding MAIN.ANS.
TEST_F(Viewer, NamesMatchWithoutRegardToLetterCase) {
    packtest::ScratchDir dir;
    packtest::writeFile("veldra.pac", makePack({{"MAIN", 'q', "new"}}));
    packtest::writeFile("main.ans", "old");
    HeadlessMachine m;
    m.type("GlyPhs\r");
    EXPECT_EQ(m.run([] { return packview::packviewMain({"/decompile"}); }), 0);
    EXPECT_EQ(dir.files(), (std::vector<std::string>{"main.ans", "veldra.pac"}));
    EXPECT_EQ(packtest::readFile("main.ans"), "new");
}
