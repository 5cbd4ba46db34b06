/*
 * Runs small door programs on a headless machine and checks what they leave behind: the screen
 * text and colours, the machine's clock, the kit's state and the calls made to an in-memory
 * caller. A body given to runDoorProgram must run through, while one given to runDoorToEnd must be
 * cut short by the door's end. A run puts a new caller's channel in place before its body starts,
 * so channel settings belong inside the body and ahead of initDoor. The machine and the channel
 * outlive the run, which is why checks can follow it.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "Link.h"
#include "RowText.h"
#include "door_testing.h"

using namespace doorkit;
using doorkit::testing::attributesOf;
using doorkit::testing::dumpWith;
using doorkit::testing::fakeChannel;
using doorkit::testing::runDoorProgram;
using doorkit::testing::runDoorToEnd;
using platform::HeadlessMachine;

namespace {

// The status line initDoor draws for Ann's local door.
const std::string kAnnLocalStatus = "   Ann                                          Local Ansi  KP:      TL:";

// One row of the attribute dump, e.g. "r25 0-0:1B 1-11:1E ...".
std::string attributeRuns(const platform::Screen& s, int row) {
    // The dump has one line a screen row, so reading as many lines as the row number leaves the
    // wanted one in the string. Rows count from 1, while the columns inside the runs count from 0.
    std::istringstream in(platform::dumpAttributes(s));
    std::string line;
    for (int r = 1; r <= row; ++r) std::getline(in, line);
    return line;
}

// Keeps the order of the remaining calls, so a test can compare the sequence without depending on
// how often the named call was made.
std::vector<std::string> traceWithout(const std::string& call) {
    std::vector<std::string> out;
    for (const auto& c : fakeChannel().calls)
        if (c != call) out.push_back(c);
    return out;
}

}  // namespace

TEST(StartUp, FieldsAndEnvironment) {
    HeadlessMachine m;
    // A colour other than the default, set ahead of the run, so that finding 7 in the body shows
    // that start-up reset it.
    m.screen().setAttribute(0x4E);
    runDoorProgram(m, [&] {
        const DoorState& d = door();
        // The text is held to 15 characters: "DOS v" takes 5, which leaves 10 for the kernel
        // version, and a longer version loses its tail.
        EXPECT_EQ(d.osText, ("DOS v" + platform::kernelVersion()).substr(0, 15));
        EXPECT_EQ(d.osKind, OsKind::PlainDos);
        EXPECT_FALSE(d.shareLoaded);
        EXPECT_FALSE(d.monoVideo);
        EXPECT_FALSE(d.initialised);
        EXPECT_EQ(callerLink().emulation, EmulationMode::Plain);
        EXPECT_EQ(d.statusRow, 25);
        EXPECT_EQ(d.drawnStatusRow, 0);
        EXPECT_EQ(d.statusExtraRows, 1);
        EXPECT_EQ(callerWatch().inactivityLimit, 180);
        EXPECT_EQ(d.nodeNumber, 1);
        EXPECT_EQ(d.kitName, "qxFossil Driver Unit");
        EXPECT_EQ(d.kitVersion, "1.00");
        EXPECT_TRUE(d.localBell && d.timeSlicing && d.waitForKey && callerWatch().clockRunning && d.plainNoColour);
        EXPECT_TRUE(d.localKeyboard && d.remoteKeyboard && d.localOutput && d.remoteOutput);
        // Until a program installs its own filters, keys and text pass through unchanged.
        EXPECT_EQ(d.localKeyFilter(200), 200);
        EXPECT_EQ(d.textFilter("as it was"), "as it was");
        const uint8_t colours[] = {d.statusColour, d.labelColour,    d.timeLeftColour, d.timeUpColour,
                                   d.idleColour,   d.idleWarnColour, d.nodeColour,     d.userNameColour,
                                   d.altNameColour, d.linkColour,    d.osColour,       d.emulationColour,
                                   d.bannerColour};
        // In the order of the list above, and compared over that list's length, so a colour added
        // there needs its value here too. The values are text attributes with the background in
        // the high half: 27 is 0x1B, the "1B" of the attribute dumps, and 154 is 0x9A, whose top
        // bit is the blink bit.
        const uint8_t scheme[] = {27, 25, 27, 28, 27, 154, 25, 30, 31, 25, 25, 25, 27};
        EXPECT_TRUE(std::equal(std::begin(colours), std::end(colours), std::begin(scheme)));
        EXPECT_EQ(m.screen().attribute(), 7);
        EXPECT_EQ(m.millis(), 0u);

        // What this run changes, the next start-up puts back.
        door().statusRow = 3;
        door().userName = "Left over";
    });
    // A second run on the same machine: door() still holds the first run's changes until start-up
    // clears them.
    runDoorProgram(m, [&] {
        EXPECT_EQ(door().statusRow, 25);
        EXPECT_TRUE(door().userName.empty());
    });
}

TEST(StartUp, MonochromeTerminalDrawsEverythingIn112) {
    HeadlessMachine m;
    // Set before the run, because start-up already chooses the colours: the body finds 112 before
    // it has called initDoor.
    m.colour = false;
    runDoorProgram(m, [&] {
        EXPECT_TRUE(door().monoVideo);
        EXPECT_EQ(door().idleWarnColour, 112);
        // Both extras are switched on so that more of the separately coloured parts are drawn. 112
        // is 0x70, so a part that kept its own colour would break the single run 0-79:70.
        door().showBanner = true;
        door().showNode = true;
        initDoor(1, 2400, "Ann Example", "The Sysop", 3600, EmulationMode::Ansi, 25);
        EXPECT_EQ(attributeRuns(m.screen(), 25), "r25 0-79:70");
        EXPECT_EQ(attributeRuns(m.screen(), 24), "r24 0-79:70");
    });
}

TEST(StartUp, CreditsOnTheRightShiftKeyOnly) {
    struct Case {
        const char* name;
        int shift;
        bool shown;
    };
    // Bit 0 stands for the right shift and bit 1 for the left, so 3 still shows the credits. The
    // unknown state needs its own handling: -1 has all its bits set and would pass a bare test of
    // bit 0.
    const Case cases[] = {{"right shift", 1, true}, {"both shifts", 3, true}, {"left shift", 2, false},
                          {"no shift", 0, false}, {"shift state unknown", -1, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HeadlessMachine m;
        m.shift = c.shift;
        // Starts at 1, which matches neither expected moment, so a body that never ran cannot pass
        // for one that started at 0.
        uint64_t programStartedAt = 1;
        runDoorProgram(m, [&] { programStartedAt = m.millis(); });
        if (c.shown) {
            EXPECT_EQ(platform::dumpText(m.screen()),
                      "\nThis program uses door software by Tor Halvorsen.\n\n"
                      "Driver: qxFossil Driver Unit v1.00\nAuthor: Tor Halvorsen\n" +
                          std::string(20, '\n'));
            // The author stands on row 5 and one empty row follows, so the program's own output
            // begins on row 7.
            EXPECT_EQ(m.screen().cursorY(), 7);
            // The credits hold the program back for two and a half seconds of machine time;
            // without them it starts at once.
            EXPECT_EQ(programStartedAt, 2500u);
        } else {
            EXPECT_EQ(platform::dumpText(m.screen()), std::string(25, '\n'));
            EXPECT_EQ(programStartedAt, 0u);
        }
    }
}

TEST(StatusLine, GoldenRows) {
    struct Case {
        const char* name;
        int32_t baud;
        const char *user, *alt;
        EmulationMode emulation;
        bool showNode;
        const char* text;
        const char* attributes;
    };
    // Runs are first-last:attribute, both columns included. In the second case "The Sysop" and the
    // two spaces after it fill columns 1-11 in 1F, and the caller's name follows in 1E. With no
    // alternative name the two spaces remain, as 1-2:1F in the third case. There the name is cut
    // to 21 characters, the last of them a space: the run 3-23 shows it, though the text seems to
    // end at 22.
    const Case cases[] = {
        {"one name when they differ only in case", 2400, "Ann Example", "ann EXAMPLE", EmulationMode::Ansi, false,
         " Ann Example                                     2400 Ansi  KP:      TL:",
         "r25 0-0:1B 1-11:1E 12-42:1B 43-46:19 47-48:1B 49-52:19 53-53:1B 54-57:19 58-59:1B 60-72:19 73-79:1B"},
        {"alternative name, two spaces, name; node; 14400; Avatar", 14400, "Ann Example", "The Sysop",
         EmulationMode::Avatar, true,
         " The Sysop  Ann Example              Node3      14400 Avt0  KP:      TL:",
         "r25 0-0:1B 1-11:1F 12-22:1E 23-36:1B 37-41:19 42-42:1B 43-46:19 47-47:1B 48-52:19 53-53:1B "
         "54-57:19 58-59:1B 60-72:19 73-79:1B"},
        {"local door, plain, names cut to 21", 0, "A Rather Long Caller Name", "", EmulationMode::Plain, false,
         "   A Rather Long Caller                         Local Mono  KP:      TL:",
         "r25 0-0:1B 1-2:1F 3-23:1E 24-42:1B 43-46:19 47-47:1B 48-52:19 53-53:1B 54-57:19 58-59:1B "
         "60-72:19 73-79:1B"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HeadlessMachine m;
        runDoorProgram(m, [&] {
            // Node settings go in before initDoor, which draws the line that is compared below.
            door().showNode = c.showNode;
            door().nodeNumber = 3;
            initDoor(1, c.baud, c.user, c.alt, 3600, c.emulation, 25);
            EXPECT_EQ(platform::dumpText(m.screen()), dumpWith({{25, c.text}}));
            EXPECT_EQ(attributeRuns(m.screen(), 25), c.attributes);
            EXPECT_EQ(m.screen().windowTop(), 1);
            // A line on row 25 takes row 24 from the program as well, even when no banner is shown
            // there.
            EXPECT_EQ(m.screen().windowBottom(), 23);
            EXPECT_EQ(door().drawnStatusRow, 25);
        });
    }
}

TEST(StatusLine, BannerRowAboveALineOnRow25) {
    HeadlessMachine m;
    runDoorToEnd(m, [&] {
        door().showBanner = true;
        door().programInfo = "Art viewer";
        initDoor(1, 0, "Ann", "", 60, EmulationMode::Ansi, 25);
        EXPECT_EQ(platform::dumpText(m.screen()), dumpWith({{24, " qxFossil Driver Unit v1.00  by Tor Halvorsen  Art viewer"},
                                                   {25, kAnnLocalStatus}}));
        EXPECT_EQ(attributeRuns(m.screen(), 24), "r24 0-79:1B");

        // A version of "0.00" and an empty author are left out of the banner together with their
        // "v" and "by".
        door().kitVersion = "0.00";
        door().kitAuthor = "";
        door().statusRow = 1;  // no banner away from row 25
        // Writing an empty string adds no text but still runs the check that redraws a moved line.
        // Going to row 1 and back therefore draws the banner afresh from the changed fields.
        writeText("");
        door().statusRow = 25;
        writeText("");
        EXPECT_EQ(platform::dumpText(m.screen()), dumpWith({{24, " qxFossil Driver Unit  Art viewer"}, {25, kAnnLocalStatus}}));
        exitDoor();
    });
    EXPECT_EQ(platform::dumpText(m.screen()), dumpWith({}));
    // Leaving the door clears the banner's row as well as the line's, and puts both back to grey
    // on black.
    EXPECT_EQ(attributeRuns(m.screen(), 24), "r24 0-79:07");
}

TEST(StatusLine, FirstDrawScrollsTheTextOutOfTheTakenRows) {
    HeadlessMachine m;
    runDoorProgram(m, [&] {
        platform::Screen& s = m.screen();
        // Twenty-four ended lines and one open line fill the screen exactly, with the cursor on
        // the row the status line is about to take.
        for (int r = 1; r <= 24; ++r) s.write("line " + std::to_string(r) + "\r\n");
        s.write("last");
        ASSERT_EQ(s.cursorY(), 25);
        initDoor(1, 0, "Ann", "", 600, EmulationMode::Ansi, 25);
        EXPECT_EQ(platform::dumpText(s), R"(line 3
line 4
line 5
line 6
line 7
line 8
line 9
line 10
line 11
line 12
line 13
line 14
line 15
line 16
line 17
line 18
line 19
line 20
line 21
line 22
line 23
line 24
last

   Ann                                          Local Ansi  KP:      TL:
)");
        // The cursor moves with its text and stays right after the four letters of "last", so the
        // next output continues that line.
        EXPECT_EQ(s.cursorX(), 5);
        EXPECT_EQ(s.cursorY(), 23);

        // The program's text now scrolls inside rows 1 to 23.
        writeLine("!", 2);
        writeText("next");
        EXPECT_EQ(platform::dumpText(s), R"(line 5
line 6
line 7
line 8
line 9
line 10
line 11
line 12
line 13
line 14
line 15
line 16
line 17
line 18
line 19
line 20
line 21
line 22
line 23
line 24
last!

next

   Ann                                          Local Ansi  KP:      TL:
)");
    });
}

TEST(StatusLine, MovesOrHidesAtTheNextReadinessCheck) {
    struct Case {
        const char* name;
        uint8_t row;
        int windowTop, windowBottom;
        int drawnOn;  // 0: nowhere on the screen
    };
    // The line costs the program two rows next to each other. Near the top the window starts two
    // rows below it (row 10 gives 12 to 25); near the bottom it ends two rows above it (row 20
    // gives 1 to 18). Row 0 gives back the whole screen.
    const Case cases[] = {
        {"row 1", 1, 3, 25, 1},        {"row 2", 2, 4, 25, 2},      {"row 10", 10, 12, 25, 10},
        {"row 20", 20, 1, 18, 20},     {"none", 0, 1, 25, 0},       {"off the screen", 26, 1, 23, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HeadlessMachine m;
        runDoorProgram(m, [&] {
            platform::Screen& s = m.screen();
            initDoor(1, 0, "Ann", "", 600, EmulationMode::Ansi, 25);
            door().statusRow = c.row;
            EXPECT_EQ(platform::rowText(s, 25).substr(0, 6), "   Ann") << "nothing moves before a kit operation";
            setColor(7);
            // The field follows the requested row even for 0 and 26, so it tells which setting was
            // last applied, not that a line can be seen.
            EXPECT_EQ(door().drawnStatusRow, c.row);
            // Row 26 keeps the window it had; every other row sets it.
            EXPECT_EQ(s.windowTop(), c.windowTop);
            EXPECT_EQ(s.windowBottom(), c.windowBottom);
            EXPECT_EQ(platform::dumpText(s), c.drawnOn == 0 ? dumpWith({}) : dumpWith({{c.drawnOn, kAnnLocalStatus}}));
            // The old line must be wiped in colour too: blank text in the status colours would
            // pass the text dump alone.
            if (c.drawnOn != 25) {
                EXPECT_EQ(attributeRuns(s, 25), "r25 0-79:07");
            }
        });
    }
}

TEST(InitDoor, StoresAndClampsItsArguments) {
    struct Case {
        int32_t port, limit;
        int32_t wantPort, wantLimit;
    };
    // Ports below 1 become 1. A limit above 60000 becomes 59999, not 60000, while 60000 itself is
    // kept; zero and negative limits pass unchanged.
    const Case cases[] = {{0, 70000, 1, 59999}, {-3, 60000, 1, 60000}, {2, 60001, 2, 59999},
                          {1, -5, 1, -5},       {4, 0, 4, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.port) + " " + std::to_string(c.limit));
        HeadlessMachine m;
        runDoorProgram(m, [&] {
            initDoor(c.port, 9600, "Ann", "Bee", c.limit, EmulationMode::Avatar, 25);
            const CallerLink& link = callerLink();
            EXPECT_EQ(link.comPort, c.wantPort);
            // The link must be opened with the corrected port, not merely have it stored.
            EXPECT_EQ(fakeChannel().openedPorts, std::vector<int>{c.wantPort});
            EXPECT_EQ(callerWatch().timeLeft, c.wantLimit);
            EXPECT_EQ(link.baudRate, 9600);
            EXPECT_TRUE(door().initialised && link.online);
            EXPECT_EQ(link.emulation, EmulationMode::Avatar);
            EXPECT_EQ(callerWatch().idleSeconds, 0);
        });
    }
}

TEST(InitDoor, WithALinkShowsTheDriverWaitsASecondAndSilencesTheLocalBell) {
    struct Case {
        const char* name;
        bool driverAnswers;
        const char* shownAtOpen;
        ResultCode result;
        const char* driverId;
    };
    const Case cases[] = {
        {"driver answers", true, " Initializing Fossil Communications Driver...", ResultCode::Ok,
         "Test channel on port 1"},
        {"no driver", false, " Initializing Fossil Communications Driver...", ResultCode::NoDriver, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HeadlessMachine m;
        runDoorProgram(m, [&] {
            fakeChannel().driverAnswers = c.driverAnswers;
            std::string atOpen, attrAtOpen;
            // The hook runs while initDoor is still inside its open call, the one moment to catch
            // a message that the status line later overwrites.
            fakeChannel().onCall = [&](const std::string& call) {
                if (call != "open") return;
                atOpen = platform::rowText(m.screen(), 25);
                attrAtOpen = attributeRuns(m.screen(), 25);
            };
            initDoor(1, 2400, "Ann", "", 600, EmulationMode::Ansi, 25);
            EXPECT_EQ(atOpen, c.shownAtOpen);
            EXPECT_EQ(attrAtOpen, "r25 0-79:1B");
            EXPECT_EQ(door().result, c.result);
            EXPECT_EQ(callerLink().driverId, c.driverId);
            // The bell is on after start-up, so this shows initDoor turning it off, with or
            // without a driver.
            EXPECT_FALSE(door().localBell);
            // The wait is the same when no driver answers.
            EXPECT_EQ(m.millis(), 1000u);
            EXPECT_EQ(platform::rowText(m.screen(), 25).substr(0, 6), "   Ann");
            EXPECT_EQ(fakeChannel().calls, std::vector<std::string>{"open"});
        });
    }
}

TEST(InitDoor, ALongDriverNameStaysOnTheStatusRow) {
    HeadlessMachine m;
    runDoorProgram(m, [&] {
        // The name is 78 characters long: 71 and the 7 of "spilled". With the line on row 1 there
        // is a row below it, where text running past column 80 would show up in the dump.
        fakeChannel().driverName = std::string(71, 'd') + "spilled";
        initDoor(1, 2400, "Ann", "", 600, EmulationMode::Ansi, 1);
        EXPECT_EQ(callerLink().driverId.size(), 78u);
        EXPECT_EQ(platform::dumpText(m.screen()),
                  dumpWith({{1, "   Ann                                           2400 Ansi  KP:      TL:"}}))
            << "the row below the status line is left alone";
    });
}

TEST(Door, ALocalDoorMakesNoLinkCallFromStartToEnd) {
    HeadlessMachine m;
    // Typed before the run, the key waits in the machine until getKey asks for it.
    m.type("k");
    int code = runDoorToEnd(m, [&] {
        initDoor(1, 0, "Ann", "", 600, EmulationMode::Ansi, 25);
        EXPECT_EQ(m.millis(), 0u) << "no wait without a link";
        EXPECT_EQ(platform::rowText(m.screen(), 25).find("Initializing"), std::string::npos);
        writeLine("Hello", 1);
        setColor(12);
        clearScreen();
        EXPECT_FALSE(remoteCharReady());
        EXPECT_EQ(getKey(), 'k');
        // This call ends the door and does not return to the body, which is what runDoorToEnd
        // insists on.
        exitDoor();
    });
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(fakeChannel().calls.empty());
}

TEST(Door, CallsTheLinkInOrderOverADoorsLife) {
    HeadlessMachine m;
    int code = runDoorToEnd(m, [&] {
        // Queued before the door opens, so getKey finds the key at its first look: the trace below
        // has a single status call and then the receive.
        fakeChannel().incoming.push_back({0, 'k'});
        initDoor(1, 2400, "Ann", "", 600, EmulationMode::Ansi, 25);
        writeText("hi");
        EXPECT_EQ(getKey(), 'k');
        exitDoor();
    });
    EXPECT_EQ(code, 0);
    EXPECT_EQ(fakeChannel().calls,
              (std::vector<std::string>{"open", "send", "status", "receive", "close"}));
    EXPECT_EQ(fakeChannel().sent, "hi");
}

TEST(Door, OperationsBeforeInitDoorDoNothing) {
    HeadlessMachine m;
    m.type("k");
    runDoorProgram(m, [&] {
        platform::Screen& s = m.screen();
        struct Op {
            const char* name;
            std::function<void()> call;
        };
        const Op ops[] = {
            {"writeText", [] { writeText("text"); }},
            {"setColor", [] { setColor(12); }},
            {"clearScreen", [] { clearScreen(); }},
            {"getKey", [] { EXPECT_EQ(getKey(), 0); }},
            {"remoteCharReady", [] { EXPECT_FALSE(remoteCharReady()); }},
        };
        // Written straight to the screen, past the kit, so that a clearScreen that wrongly took
        // effect would be noticed.
        s.write("before");
        for (const auto& op : ops) {
            SCOPED_TRACE(op.name);
            // Reset before each operation, or the refusal left by the one before could stand in
            // for this one's.
            door().result = ResultCode::Ok;
            op.call();
            EXPECT_EQ(door().result, ResultCode::NotInitialised);
            EXPECT_EQ(platform::dumpText(s), dumpWith({{1, "before"}}));
            EXPECT_EQ(s.attribute(), 7);
        }
        // The refused getKey answered 0 without taking the waiting key.
        EXPECT_EQ(m.keysLeft(), 1u);
        // Only writeLine's text goes through the check: its line ends still reach the screen.
        writeLine("text", 2);
        EXPECT_EQ(platform::dumpText(s), dumpWith({{1, "before"}}));
        // The text "before" left the cursor on row 1, and two line ends bring it to the start of
        // row 3.
        EXPECT_EQ(s.cursorY(), 3);
        EXPECT_EQ(s.cursorX(), 1);
    });
    EXPECT_TRUE(fakeChannel().calls.empty());
}

TEST(ExitDoor, BlanksTheLineRestoresGreyAndEndsWithTheExitCode) {
    struct Case {
        const char* name;
        uint8_t statusRow;
        int blankedRow;  // 0: none
    };
    const Case cases[] = {{"row 25", 25, 25}, {"row 1", 1, 1}, {"no status line", 0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HeadlessMachine m;
        bool exitHookRan = false;
        int code = runDoorToEnd(m, [&] {
            // Placed where the line may go: a status line on row 25 overwrites it and exit leaves
            // blanks, while in the other cases it must survive.
            putText(1, 25, "kept unless the line was here", 0x1E);
            initDoor(1, 0, "Ann", "", 600, EmulationMode::Ansi, c.statusRow);
            door().onExit = [&] {
                exitHookRan = true;
                EXPECT_EQ(m.screen().attribute(), 0x17) << "grey is set before the hook";
            };
            door().exitCode = 3;
            // 0x9C is a blinking bright foreground on background 1. The hook finds 0x17: the
            // foreground is now 7 and the blink bit is gone, but background 1 remains.
            setColor(0x9C);
            exitDoor();
        });
        // The value set in door().exitCode comes back as the result of the whole run.
        EXPECT_EQ(code, 3);
        EXPECT_TRUE(exitHookRan);
        EXPECT_EQ(platform::dumpText(m.screen()),
                  c.blankedRow == 25 ? dumpWith({}) : dumpWith({{25, "kept unless the line was here"}}));
        if (c.blankedRow != 0) {
            EXPECT_EQ(attributeRuns(m.screen(), c.blankedRow),
                      "r" + std::to_string(c.blankedRow) + " 0-79:07");
        }
    }
}

TEST(ExitDoor, ClosesTheLinkOnlyWhileOnline) {
    for (bool online : {true, false}) {
        SCOPED_TRACE(online ? "online" : "carrier gone");
        HeadlessMachine m;
        runDoorToEnd(m, [&] {
            initDoor(1, 2400, "Ann", "", 600, EmulationMode::Ansi, 25);
            // Cleared by hand to put the door in the state of a lost carrier just before it exits;
            // a close would then be one call too many.
            callerLink().online = online;
            exitDoor();
        });
        const std::vector<std::string> want =
            online ? std::vector<std::string>{"open", "close"} : std::vector<std::string>{"open"};
        // Status calls are filtered out because their number is not what this test is about.
        EXPECT_EQ(traceWithout("status"), want);
    }
}
