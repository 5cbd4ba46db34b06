// The viewer door run from its entry to its end on the headless machine, in a folder of
// small screens made for each case.
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "AnsiDoor.h"
#include "KitPaths.h"
#include "RowText.h"
#include "ScratchDir.h"
#include "door_testing.h"

using namespace doorkit;
using ansidoor::DoorOpening;
using doorkit::testing::attributesOf;
using doorkit::testing::fakeChannel;
using platform::HeadlessMachine;
namespace fs = std::filesystem;

namespace {

// Runs the whole door on a HeadlessMachine and judges it by its screens, its exit code and the
// bytes it sent. A case makes its Folder first, so that the door finds the screens in the current
// directory, then scripts the keys, then calls runDoor(). That takes one snapshot for each key
// read, so indexes into run.screens follow the typed keys: with "\ra -", 0 is the welcome, 1 the
// menu, 2 the art and 3 the menu again. Tests that need another hook call doorkit::runDoor()
// themselves. Times are in milliseconds of the machine's clock.
constexpr int Second = 1000;

// A fresh folder made current for the test, with the screens it is given.
struct Folder : ScratchDir {
    // The base class is built before this member, so root already names the new folder.
    fs::path dir = root;
    void add(const std::string& name, const std::string& bytes = "") {
        std::ofstream(dir / name, std::ios::binary) << bytes;
    }
};

struct DoorRun {
    int exitCode = -1;
    std::vector<std::string> screens;  // the whole screen as each key was read
    std::string sent;                  // what a board's caller got
};

// The door from its entry, with the keys already scripted on m.
DoorRun runDoor(HeadlessMachine& m, const DoorOpening& opening = {},
            const std::function<void(uint8_t)>& onKey = nullptr) {
    DoorRun run;
    // The fake channel outlives a run, so it is reset here; otherwise sent could still hold what
    // an earlier case wrote.
    doorkit::testing::resetFakeChannel();
    run.exitCode = m.run([&] {
        return doorkit::runDoor([&]() -> int {
            // The filter sees a key before the door acts on it, so the snapshot shows what stood
            // on the screen while the door waited. onKey runs after the snapshot and can still
            // change things, such as deleting a file, before the key takes effect. Returning the
            // key unchanged passes it on to the door.
            door().localKeyFilter = [&](uint8_t key) {
                run.screens.push_back(platform::dumpText(m.screen()));
                if (onKey) onKey(key);
                return key;
            };
            ansidoor::ansiDoor(opening);
        });
    });
    run.sent = fakeChannel().sent;
    return run;
}

// The rows of a dump from first to last (1-based), each ended by "\n".
std::string rows(const std::string& dump, int first, int last) {
    std::string out;
    size_t at = 0;
    for (int r = 1; r <= last && at < dump.size(); ++r) {
        size_t end = dump.find('\n', at);
        if (r >= first) out += dump.substr(at, end - at + 1);
        at = end + 1;
    }
    return out;
}

// A caller a board put on our standard input and output.
DoorOpening boardCaller() {
    DoorOpening o;
    o.onBoard = true;
    o.drop.commType = CommType::Telnet;
    o.drop.baudRate = 38400;
    o.drop.realName = "Ann Caller";
    // Longer than the 180 seconds of the inactivity timeout, so a caller who stops typing is put
    // off for that and not for the time limit.
    o.drop.minutesLeft = 10;
    o.channel = "stdio";
    return o;
}

}  // namespace

// A name over 12 columns keeps its last extension, and the rest is cut to make room for a "~":
// "Members01.ans" has 13 columns and becomes 7 + "~" + 4 = 12. Width counts CP437 cells, not UTF-8
// bytes. What has no printable CP437 cell turns into "?".
TEST(MenuNames, FitTwelveColumnsOfCp437) {
    const struct {
        const char* host;
        const char* shown;
    } cases[] = {
        {"LOGO.ANS", "LOGO.ANS"},
        {"exactly12.ab", "exactly12.ab"},
        {"Members01.ans", "Members~.ans"},
        {"SVX-GAME.VII.ans", "SVX-GAM~.ans"},
        {"caf\xC3\xA9.ans", "caf\x82.ans"},            // é is one CP437 cell
        {"\xE2\x96\x88\xE2\x96\x88.ans", "\xDB\xDB.ans"},  // block glyphs
        {"a\x1b[2J.ans", "a?[2J.ans"},                 // no name sends a control code
        {"bad\xFF.ans", "bad?.ans"},
        {"\xE2\x82\xAC.ans", "?.ans"},                 // no CP437 glyph
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.host);
        EXPECT_EQ(ansidoor::menuName(c.host), c.shown);
    }
}

TEST(Menu, Layouts) {
    // Numbers below 10 get a leading zero, so that sorting by name keeps them in counting order.
    auto names = [](int n) {
        std::vector<std::string> v;
        for (int i = 1; i <= n; ++i) v.push_back("F" + std::string(i < 10 ? "0" : "") + std::to_string(i) + ".ANS");
        return v;
    };
    struct Case {
        const char* name;
        std::vector<std::string> files;
        std::string menu;  // rows 3 on
    };
    // Each entry takes 18 columns: "(A) " is 4, the name is padded to 12, and 2 blanks follow,
    // four entries to a row. The exit takes the next free cell, so after 5 files it stands second
    // in row two, and after 8 it starts a row of its own. The letters end at Z, so of 30 files the
    // last four are left out.
    const Case cases[] = {
        {"no files", {},
         " Select ANSI file to View:\n\nNone Availabe\n\n(-) Exit\n\nChoice: -\n"},
        {"five: the fifth padded, the exit beside it",
         {"A1.ans", "B2.ANS", "C3.Ans", "D4.aNs", "E5.ANS"},
         " Select ANSI file to View:\n\n"
         "(A) A1.ans        (B) B2.ANS        (C) C3.Ans        (D) D4.aNs\n"
         "(E) E5.ANS        (-) Exit\n\nChoice: -\n"},
        {"eight: two full rows, the exit on its own line", names(8),
         " Select ANSI file to View:\n\n"
         "(A) F01.ANS       (B) F02.ANS       (C) F03.ANS       (D) F04.ANS\n"
         "(E) F05.ANS       (F) F06.ANS       (G) F07.ANS       (H) F08.ANS\n"
         "(-) Exit\n\nChoice: -\n"},
        {"thirty: the first 26", names(30),
         " Select ANSI file to View:\n\n"
         "(A) F01.ANS       (B) F02.ANS       (C) F03.ANS       (D) F04.ANS\n"
         "(E) F05.ANS       (F) F06.ANS       (G) F07.ANS       (H) F08.ANS\n"
         "(I) F09.ANS       (J) F10.ANS       (K) F11.ANS       (L) F12.ANS\n"
         "(M) F13.ANS       (N) F14.ANS       (O) F15.ANS       (P) F16.ANS\n"
         "(Q) F17.ANS       (R) F18.ANS       (S) F19.ANS       (T) F20.ANS\n"
         "(U) F21.ANS       (V) F22.ANS       (W) F23.ANS       (X) F24.ANS\n"
         "(Y) F25.ANS       (Z) F26.ANS       (-) Exit\n\nChoice: -\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Folder folder;
        for (const auto& f : c.files) folder.add(f);
        // Never listed: hidden, not .ANS, a folder.
        folder.add(".HIDDEN.ANS");
        folder.add("NOTES.TXT");
        fs::create_directory(folder.dir / "ART.ANS");
        HeadlessMachine m;
        // Enter leaves the welcome and "-" picks the exit. The dump below is taken after the run,
        // which is why the expected menus end in "Choice: -".
        m.type("\r-");
        DoorRun run = runDoor(m);
        EXPECT_EQ(run.exitCode, 0);
        std::string dump = platform::dumpText(m.screen());
        EXPECT_EQ(rows(dump, 1, 2), "\n\n");
        // Only as much as the expected text is compared; what follows it on the screen is not
        // checked here.
        EXPECT_EQ(rows(dump, 3, 25).substr(0, c.menu.size()), c.menu);
        // Row 3, columns 2 to 3: column 1 holds the blank before "Select".
        EXPECT_EQ(attributesOf(m.screen(), 3, 2, 3), "0C 0C") << "light red on black";
    }
}

TEST(Welcome, WaitsForEnterAndDropsOtherKeys) {
    Folder folder;
    HeadlessMachine m;
    m.type("xy\r-");
    DoorRun run = runDoor(m);
    EXPECT_EQ(run.exitCode, 0);
    // One snapshot for each of the four keys, so x and y were read and did not end the wait.
    ASSERT_EQ(run.screens.size(), 4u);
    // Taken as Enter is read, after x and y, so an echo of either would show behind the prompt on
    // row 10.
    std::string welcome = rows(run.screens[2], 1, 9);
    EXPECT_EQ(welcome,
              "\nWelcome to VELDrA ANSI viewer\nFor use with VELDrA productions only\n\n"
              "Written by the VELDrA crew\nDoor kit: qxFossil Driver Unit v1.00 by Tor Halvorsen\n\n"
              "Running under: " + door().osText.str() + "\n\n");
    EXPECT_EQ(rows(run.screens[2], 10, 10), "Enter To Continue:\n") << "x and y not echoed";
}

TEST(Welcome, LastMinuteWarningAndTimeLimitWhileItWaits) {
    Folder folder;
    HeadlessMachine m;
    uint64_t endedAt = 0;
    int code = m.run([&] {
        return doorkit::runDoor([&]() -> int {
            // No key is typed, so a key hook would never be called; the time of the end comes from
            // onExit instead.
            door().onExit = [&] { endedAt = m.millis(); };
            ansidoor::ansiDoor({});
        });
    });
    EXPECT_EQ(code, 0);
    ASSERT_EQ(m.bellTimes.size(), 2u);
    // The two times belong together: the warning comes with one minute left, so a limit of 100
    // seconds puts it at 40. Each check allows one second of delay.
    EXPECT_GE(m.bellTimes[0], 40u * Second);
    EXPECT_LT(m.bellTimes[0], 41u * Second);
    EXPECT_GE(endedAt, 100u * Second);
    EXPECT_LT(endedAt, 101u * Second);
    std::string dump = platform::dumpText(m.screen());
    EXPECT_NE(dump.find("Enter To Continue:\n* You have less then 1 minute left online!\n"), std::string::npos) << dump;
    EXPECT_NE(dump.find("* Daily time limit has been exceeded!"), std::string::npos) << dump;
}

TEST(Menu, ClockStopsLocallyButRunsOnForABoardsCaller) {
    // Into the menu, then half an hour before the next key.
    auto walkAwayInTheMenu = [](HeadlessMachine& m) {
        m.type("\r");
        m.pause(30 * 60 * Second);
        m.type("-");
    };
    {
        Folder folder;
        HeadlessMachine m;
        walkAwayInTheMenu(m);
        DoorRun run = runDoor(m);
        EXPECT_EQ(run.exitCode, 0);
        // Half an hour passed without a bell, and the "-" typed after it was still taken as the
        // choice.
        EXPECT_EQ(m.bells(), 0);
        EXPECT_NE(platform::dumpText(m.screen()).find("Choice: -"), std::string::npos);
    }
    {
        Folder folder;
        HeadlessMachine m;
        walkAwayInTheMenu(m);
        DoorRun run = runDoor(m, boardCaller());
        EXPECT_EQ(run.exitCode, 0);
        size_t timeout = run.sent.find("\r\n* Keyboard inactivity timeout!");
        ASSERT_NE(timeout, std::string::npos) << "the caller who walked away is put off after 180 seconds";
        // find() gives npos, the largest size_t, when the prompt is missing, so this also fails if
        // the caller never reached the menu.
        EXPECT_LT(run.sent.find("Choice: "), timeout) << "in the menu";
        // The "-" comes after the pause of 30 minutes, long after the timeout, so it must not be
        // echoed as a choice.
        EXPECT_EQ(run.sent.find("Choice: -"), std::string::npos);
    }
}

TEST(Menu, ChoicesShowTheirScreen) {
    Folder folder;
    const std::string art[8] = {"a", "b", "c", "d", "e", "f", "g", "\x1b[1;33;44mHHH\r\n\x1b[0mnext"};
    // Makes AX.ANS to HX.ANS, so each file's first letter is also its letter in the menu. Eight
    // files are needed for H to be a valid choice.
    for (int i = 0; i < 8; ++i) folder.add(std::string(1, char('A' + i)) + "X.ANS", art[i]);
    struct Case {
        const char* name;
        std::function<void(HeadlessMachine&)> key;
        const char* row1;  // of the screen as the key after the choice is read
    };
    const Case cases[] = {
        {"a capital", [](HeadlessMachine& m) { m.type("H"); }, "HHH"},
        {"a lower-case letter", [](HeadlessMachine& m) { m.type("h"); }, "HHH"},
        {"the Up key is code 72, H", [](HeadlessMachine& m) { m.pressScan(72); }, "HHH"},
        {"the first", [](HeadlessMachine& m) { m.type("a"); }, "a"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HeadlessMachine m;
        m.type("\r");
        c.key(m);
        m.type(" -");
        DoorRun run = runDoor(m);
        EXPECT_EQ(run.exitCode, 0);
        ASSERT_GE(run.screens.size(), 4u);
        // Counted from the end, so it does not matter how many reads the choice took: the last
        // snapshot is at "-", the one before it at the space that closes the art. Only H's art has
        // a second line.
        EXPECT_EQ(rows(run.screens[run.screens.size() - 2], 1, 3), std::string(c.row1) + (c.row1[0] == 'H' ? "\nnext\n\n" : "\n\n\n"));
    }
    HeadlessMachine m;
    m.type("\rH -");
    runDoor(m, {}, [&](uint8_t key) {
        if (key == ' ') {
            // Snapshots keep text without colours, so the attributes are read while the art is
            // still up. 1;33;44 is bright yellow on blue, 1E. Column 4 was not written and stays
            // 07, and "next" comes after the reset, so it is 07 as well.
            EXPECT_EQ(attributesOf(m.screen(), 1, 1, 4), "1E 1E 1E 07") << "the screen in its colours";
            EXPECT_EQ(attributesOf(m.screen(), 2, 1, 1), "07");
        }
    });
}

TEST(Menu, EchoAndWhatTheBoardsCallerGets) {
    Folder folder;
    // The two high bytes are CP437 glyphs. This caller did not ask for UTF-8, so they are expected
    // in sent just as they are here.
    const std::string art = "\x1b[1;33;44mHi\xDB\xB0\r\n";
    folder.add("A.ANS", art);
    folder.add("B.ANS");
    folder.add("C.ANS");
    HeadlessMachine m;
    m.type("\rda x-");
    DoorRun run = runDoor(m, boardCaller());
    EXPECT_EQ(run.exitCode, 0);
    // D is beyond the last entry: echoed, then the menu again; a shows A byte for byte.
    EXPECT_NE(run.sent.find("Choice: D\r\n\r\n"), std::string::npos);
    // The key was a small "a"; the echo is the capital letter the menu shows.
    EXPECT_NE(run.sent.find("Choice: A\r\n\r\n"), std::string::npos);
    EXPECT_NE(run.sent.find("\x1b[2J\x1b[H" + art), std::string::npos);
    EXPECT_NE(run.sent.find("Choice: -\r\n\r\n"), std::string::npos);
    EXPECT_EQ(run.sent.find("Choice: x"), std::string::npos);
}

TEST(Menu, EachLetterOpensItsOwnFile) {
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, std::string>> files;  // name, bytes
        const char* menuRow;
    };
    // Files stand in menu order, since the checks take files[0] for A and files[1] for B. Names
    // that would look alike when cut get a number: 6 letters, "~1" and ".ans" again make 12
    // columns. A number that a real file already bears is passed over, so beside Member~1.ans the
    // cut names become ~2 and ~3. One cut name alone is numbered too if its plain "~" form is a
    // real file.
    const Case cases[] = {
        {"long names that look alike", {{"longer-name-one.ans", "one"}, {"longer-name-two.ans", "two"}},
         "(A) longer~1.ans  (B) longer~2.ans  (-) Exit\n"},
        {"names DOS would read otherwise", {{"a\\b.ans", "slash"}, {"say \"hi\".ans", "quote"}},
         "(A) a\\b.ans       (B) say \"hi\".ans  (-) Exit\n"},
        {"cut names beside a file named as one of them",
         {{"Members01.ans", "one"}, {"Members02.ans", "two"}, {"Member~1.ans", "own"}},
         "(A) Member~2.ans  (B) Member~3.ans  (C) Member~1.ans  (-) Exit\n"},
        {"a lone cut name beside a file named as it", {{"Members01.ans", "one"}, {"Members~.ans", "own"}},
         "(A) Member~1.ans  (B) Members~.ans  (-) Exit\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Folder folder;
        for (const auto& [name, bytes] : c.files) folder.add(name, bytes);
        HeadlessMachine m;
        m.type("\ra b -");
        DoorRun run = runDoor(m);
        ASSERT_EQ(run.screens.size(), 6u);
        EXPECT_EQ(rows(run.screens[1], 5, 5), c.menuRow);
        // Snapshot 2 is at the space after a, snapshot 4 at the space after b, each with that
        // file's art still up.
        EXPECT_EQ(rows(run.screens[2], 1, 1), c.files[0].second + "\n");
        EXPECT_EQ(rows(run.screens[4], 1, 1), c.files[1].second + "\n");
    }
}

// Operators link art in: a link to an .ANS file is listed and shows that file; a link to
// anything else, or to nothing, is not listed.
TEST(Menu, LinksToArtFilesAreListed) {
    Folder folder;
    fs::create_directory(folder.dir / "art");
    // Lies in a subfolder, so it can reach the menu only through the link.
    std::ofstream(folder.dir / "art" / "real.ans", std::ios::binary) << "linked art";
    std::ofstream(folder.dir / "notes.txt", std::ios::binary) << "not art";
    fs::create_directory(folder.dir / "folder.ans");
    fs::create_symlink("art/real.ans", folder.dir / "LINKED.ANS");
    fs::create_symlink("notes.txt", folder.dir / "NOTES.ANS");
    fs::create_symlink("folder.ans", folder.dir / "FOLDER2.ANS");
    fs::create_symlink("gone.ans", folder.dir / "GONE.ANS");
    HeadlessMachine m;
    m.type("\ra -");
    DoorRun run = runDoor(m);
    ASSERT_EQ(run.screens.size(), 4u);
    // The exit right behind the first entry shows that the folder and the other three links were
    // left out.
    EXPECT_EQ(rows(run.screens[1], 5, 5), "(A) LINKED.ANS    (-) Exit\n");
    EXPECT_EQ(rows(run.screens[2], 1, 1), "linked art\n");
}

// What body answers, run as a user whom file modes bind: root reads any file, so then it
// runs in a child process as nobody.
std::string asUnprivileged(const std::function<std::string()>& body) {
    if (geteuid() != 0) return body();
    int out[2];
    if (pipe(out) != 0) return "no pipe";
    pid_t child = fork();
    if (child == 0) {
        close(out[0]);
        // The group goes first: once the user is no longer root, the process may not change its
        // group.
        std::string answer = setgid(65534) == 0 && setuid(65534) == 0 ? body() : "could not become nobody";
        ssize_t ignored = write(out[1], answer.data(), answer.size());
        (void)ignored;
        // Ends the child here, without the exit handlers and output buffers it copied from the
        // parent. Returning instead would run the rest of the tests a second time.
        _exit(0);
    }
    // While the parent holds a write end open, read() would never report the end of the data and
    // the loop below would hang.
    close(out[1]);
    std::string answer;
    char buffer[4096];
    for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) > 0;) answer.append(buffer, std::size_t(n));
    close(out[0]);
    // Reaps the child only after the pipe is drained, so a child blocked on a full pipe cannot
    // leave both waiting.
    waitpid(child, nullptr, 0);
    return answer;
}

// Picking a screen that cannot be read would show both sides a blank screen: it is not listed.
TEST(Menu, OnlyReadableScreensAreListed) {
    Folder folder;
    folder.add("A.ANS", "first");
    folder.add("LOCKED.ANS", "kept from us");
    folder.add("Z.ANS", "last");
    // Replaces the whole mode, leaving no read right for anyone, not even the owner.
    fs::permissions(folder.dir / "LOCKED.ANS", fs::perms::owner_write);
    // mkdtemp() makes a folder only its owner can enter, so it is opened up for the child running
    // as nobody.
    fs::permissions(folder.dir, fs::perms::all);
    std::string shown = asUnprivileged([] {
        HeadlessMachine m;
        m.type("\rb -");
        DoorRun run = runDoor(m);
        // A failed check in the child would not reach the parent's test result, so the outcome
        // travels back as text. Key b must show Z.ANS, which proves that the letters are given out
        // after the locked file is dropped.
        return run.screens.size() == 4 ? rows(run.screens[1], 5, 5) + rows(run.screens[2], 1, 1) : "no menu";
    });
    EXPECT_EQ(shown, "(A) A.ANS         (B) Z.ANS         (-) Exit\nlast\n");
}

TEST(Menu, AFileGoneSinceTheListShowsNothing) {
    Folder folder;
    folder.add("GONE.ANS", "was here");
    HeadlessMachine m;
    m.type("\ra -");
    DoorRun run = runDoor(m, {}, [&](uint8_t key) {
        // The menu has been drawn with the file in it by the time "a" is read, so the file
        // vanishes between listing and opening.
        if (key == 'a') fs::remove(folder.dir / "GONE.ANS");
    });
    EXPECT_EQ(run.exitCode, 0);
    ASSERT_EQ(run.screens.size(), 4u);
    // 25 empty rows: no art, no message and nothing left of the menu.
    EXPECT_EQ(run.screens[2], std::string(25, '\n'));
}

// The operator's screen holds the caller's 24 rows: art placed on row 24 stands there,
// whole, with the status line on row 25.
TEST(Board, ArtOnRow24StandsAboveTheStatusLine) {
    Folder folder;
    folder.add("A.ANS", "\x1b[2J\x1b[22;60Hmakes it blink:\x1b[24;2HAny key returns to the menu.");
    HeadlessMachine m;
    m.type("\ra x-");
    DoorRun run = runDoor(m, boardCaller());
    ASSERT_EQ(run.screens.size(), 5u);
    const std::string shown = rows(run.screens[2], 22, 25);
    // These row numbers count within shown, so 1 to 3 are screen rows 22 to 24. Column 60 means 59
    // blanks before the text, row 23 stays empty, and column 2 on row 24 means one blank.
    EXPECT_EQ(rows(shown, 1, 3), std::string(59, ' ') + "makes it blink:\n\n Any key returns to the menu.\n") << shown;
    EXPECT_NE(rows(shown, 4, 4).find("Ann Caller"), std::string::npos) << shown;
}

// With --utf8 the caller gets the art's glyphs as UTF-8, the menu's texts as they are.
TEST(Board, Utf8CallerGetsTheGlyphsAsUtf8) {
    Folder folder;
    folder.add("A.ANS", "\x1b[1;33m\xDB\xB0\r\n");
    HeadlessMachine m;
    m.type("\ra x-");
    DoorOpening opening = boardCaller();
    opening.utf8 = true;
    DoorRun run = runDoor(m, opening);
    EXPECT_EQ(run.exitCode, 0);
    // DB becomes E2 96 88 and B0 becomes E2 96 91, while the escape sequence and the line end pass
    // through unchanged.
    EXPECT_NE(run.sent.find("\x1b[1;33m\xE2\x96\x88\xE2\x96\x91\r\n"), std::string::npos);
    EXPECT_NE(run.sent.find("Choice: A\r\n"), std::string::npos);
    for (unsigned char c : run.sent) ASSERT_NE(c, 0xDB) << "no CP437 byte reaches the caller";
}

TEST(Board, NoChannelForTheCallerEndsWithItsReasonAndCode1) {
    Folder folder;
    HeadlessMachine m;
    doorkit::testing::resetFakeChannel();
    int code = m.run([&] {
        return doorkit::runDoor([&]() -> int {
            // Turned off inside the run, after the reset, because this file's own runDoor() offers
            // no hook between its reset and ansiDoor().
            fakeChannel().driverAnswers = false;
            ansidoor::ansiDoor(boardCaller());
        });
    });
    EXPECT_EQ(code, 1);
    EXPECT_EQ(platform::rowText(m.screen(), 24), " no driver") << "the channel's reason, for the operator";
    EXPECT_EQ(m.keysLeft(), 0u);
    EXPECT_EQ(platform::dumpText(m.screen()).find("Welcome"), std::string::npos);
}

// The demo's screens are drawn for the 25 rows: all but the tall one show whole, nothing
// scrolled away (a CR LF after a row filled to column 80 adds an empty row on the console).
TEST(DemoScreens, AllButTheTallOneFitTheScreen) {
    const fs::path screens = fs::path(kitpaths::source()) / "examples" / "screens";
    for (const char* name : {"COLOURS.ANS", "SHADING.ANS", "CURSOR.ANS"}) {
        SCOPED_TRACE(name);
        Folder folder;
        fs::copy_file(screens / name, folder.dir / name);
        HeadlessMachine m;
        m.type("\rA -");
        uint64_t scrolled = 0;
        std::string shown;
        runDoor(m, {}, [&](uint8_t key) {
            if (key != ' ') return;
            // Read while the art is up, at the space that closes it, before the menu is drawn
            // again.
            scrolled = m.screen().rowsScrolledOff();
            shown = platform::dumpText(m.screen());
        });
        EXPECT_EQ(scrolled, 0u) << shown;
        // Also catches a run that never reached the art: shown would then be empty, while scrolled
        // would still hold its starting 0.
        EXPECT_NE(shown.find("Any key returns to the menu."), std::string::npos) << shown;
    }
}
