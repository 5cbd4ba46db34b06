/*
 * Runs a door on a headless machine with scripted time and keys, and checks the inactivity limit,
 * the time limit, a stopped clock, the key filters and a lost carrier. Pauses and keys are queued
 * on the machine, the body opens the door, and getKey() then makes the passes that advance
 * callerWatch(), redraw row 25 and ring bells. Runs in which the door ends inside getKey() go
 * through runDoorToEnd, the others through runDoorProgram. The inactivity limit, onExit and the
 * key filters are set before the door opens and must survive its opening.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "Link.h"
#include "RowText.h"
#include "door_testing.h"

using namespace doorkit;
using doorkit::testing::attributesOf;
using doorkit::testing::cellsOf;
using doorkit::testing::dumpWith;
using doorkit::testing::fakeChannel;
using doorkit::testing::runDoorProgram;
using doorkit::testing::runDoorToEnd;
using platform::HeadlessMachine;

namespace {

constexpr int Minute = 60 * 1000;

// The 0 as second argument makes the door local, as the status line then says; tests that look at
// fakeChannel() pass 2400 instead.
void openLocalDoor(int32_t timeLimit) { initDoor(1, 0, "Ann", "", timeLimit, EmulationMode::Ansi, 25); }

// Five cells, so "0:00" reads back with a trailing blank; the "TL: " label follows directly in
// column 70.
std::string idleField(const platform::Screen& s) { return cellsOf(s, 25, 65, 69); }
std::string timeField(const platform::Screen& s) { return cellsOf(s, 25, 74, 79); }

}  // namespace

TEST(Inactivity, WarningZoneBellsAndTimeout) {
    struct Case {
        const char* name;
        uint16_t limit;
        // One warning is three bells, two at the same instant and one 500 ms later. It starts a
        // minute before the limit: 180 - 60 gives 120000 ms, 60 - 60 gives 0.
        std::vector<uint64_t> bellsAtMs;  // after the door opened, to the pass
        uint64_t endsAtMs;                // 0: does not end; a key comes after ten minutes
    };
    const Case cases[] = {
        {"180: bells once at 120, ends at 180", 180, {120000, 120000, 120500}, 180000},
        {"30: no warning zone", 30, {}, 30000},
        {"60: the warning zone starts at once", 60, {0, 0, 500}, 60000},
        {"0: no inactivity check", 0, {}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HeadlessMachine m;
        // With no limit nothing ends the wait, so a key is queued to let getKey() return. The
        // other cases queue none, and the door ends inside getKey() before the 'k' is compared.
        if (c.endsAtMs == 0) {
            m.pause(10 * Minute);
            m.type("k");
        }
        uint64_t endedAt = 0;
        auto body = [&] {
            door().onExit = [&] { endedAt = m.millis(); };
            callerWatch().inactivityLimit = c.limit;
            openLocalDoor(3600);
            EXPECT_EQ(getKey(), 'k');
        };
        int code = c.endsAtMs != 0 ? runDoorToEnd(m, body) : runDoorProgram(m, body);
        EXPECT_EQ(code, 0);
        EXPECT_EQ(m.bellTimes, c.bellsAtMs);
        if (c.endsAtMs != 0) {
            EXPECT_GE(endedAt, c.endsAtMs);
            // The end is noticed by a pass, not at the exact millisecond, hence a range of one
            // second.
            EXPECT_LT(endedAt, c.endsAtMs + 1000);
            // The status line is blanked.
            EXPECT_EQ(platform::dumpText(m.screen()), dumpWith({{2, "* Keyboard inactivity timeout!"}}));
            EXPECT_EQ(attributesOf(m.screen(), 2, 1, 3), "0C 0C 0C");
        } else {
            EXPECT_EQ(endedAt, 0u);
            // 3600 seconds less the ten minutes waited leaves 3000, shown as 50:00. With a limit
            // of 0 the idle field after KP: stays blank.
            EXPECT_EQ(platform::dumpText(m.screen()),
                      dumpWith({{25, "   Ann                                          Local Ansi  KP:      TL: 50:00"}}));
        }
    }
}

TEST(Inactivity, TheFieldCountsFrom16SecondsAndTurnsWarnColourAt120) {
    HeadlessMachine m;
    m.pause(20000);
    m.type("x");
    runDoorProgram(m, [&] {
        openLocalDoor(3600);
        EXPECT_EQ(idleField(m.screen()), "     ") << "empty until the first key is asked for";
        EXPECT_EQ(getKey(), 'x');
        EXPECT_EQ(idleField(m.screen()), "0:00 ") << "after a key";

        // From here each getKey() returns 0 after one pass, so the loop can read the field as the
        // seconds go by. The pass that reaches 120 is still recorded, since the loop tests the
        // count before the call.
        door().waitForKey = false;
        std::map<int, std::pair<std::string, std::string>> seen;  // idle seconds -> field, colour
        while (callerWatch().idleSeconds < 120) {
            EXPECT_EQ(getKey(), 0);
            seen[callerWatch().idleSeconds] = {idleField(m.screen()), attributesOf(m.screen(), 25, 65, 65)};
        }
        // Up to 15 idle seconds the field stays at 0:00, then jumps to 0:16. At 120 the attribute
        // goes from 1B to 9A, whose high bit is blink.
        const std::pair<int, std::pair<std::string, std::string>> want[] = {
            {1, {"0:00 ", "1B"}},  {15, {"0:00 ", "1B"}},  {16, {"0:16 ", "1B"}},
            {61, {"1:01 ", "1B"}}, {119, {"1:59 ", "1B"}}, {120, {"2:00 ", "9A"}},
        };
        for (const auto& [idle, field] : want) {
            SCOPED_TRACE(idle);
            // A second that no pass landed on would give a pair of empty strings here and fail.
            EXPECT_EQ(seen[idle], field);
        }
    });
}

TEST(Inactivity, AShorterCountLeavesNoDigitOfTheLongerOneBehind) {
    HeadlessMachine m;
    // 605 idle seconds read "10:05" and fill all five cells, so the key's "0:00" must blank the
    // last one.
    m.pause(10 * Minute + 5000);
    m.type("x");
    runDoorProgram(m, [&] {
        // High enough that 605 seconds stay clear of the last minute, which starts at 940.
        callerWatch().inactivityLimit = 1000;
        openLocalDoor(3600);
        EXPECT_EQ(getKey(), 'x');
        EXPECT_EQ(idleField(m.screen()), "0:00 ");
        EXPECT_EQ(cellsOf(m.screen(), 25, 70, 73), "TL: ");
    });
}

TEST(TimeLimit, OneMinuteWarningOnceAndAgainAfterRisingAbove60) {
    HeadlessMachine m;
    m.pause(3000);
    m.type("a");
    m.pause(1000);
    m.type("b");
    m.pause(2000);
    m.type("c");
    runDoorProgram(m, [&] {
        // Two seconds bring 62 down to 60, where the warning is due; the key at three seconds
        // leaves 59.
        openLocalDoor(62);
        setColor(0x1E);
        EXPECT_EQ(getKey(), 'a');
        // 61 seconds gave nothing; the bells came with the pass that saw 60.
        ASSERT_EQ(m.bellTimes.size(), 2u);
        EXPECT_GE(m.bellTimes[0], 2000u);
        EXPECT_LT(m.bellTimes[0], 2200u);
        EXPECT_EQ(platform::rowText(m.screen(), 2), "* You have less then 1 minute left online!");
        EXPECT_EQ(attributesOf(m.screen(), 2, 1, 2), "0C 0C");
        EXPECT_EQ(m.screen().attribute(), 0x1E) << "the previous colour is set again";
        EXPECT_EQ(timeField(m.screen()), "0:59  ");
        EXPECT_TRUE(callerWatch().minuteWarned);

        // 59 + 100 - 1 = 158 seconds, or 2:38. Being above 60 clears minuteWarned, which is what
        // allows a second warning later.
        callerWatch().timeLeft += 100;
        EXPECT_EQ(getKey(), 'b');
        EXPECT_FALSE(callerWatch().minuteWarned);
        EXPECT_EQ(m.bells(), 2);
        EXPECT_EQ(timeField(m.screen()), "2:38  ");

        // One second later this is 60 again, so two more bells ring before 'c' arrives.
        callerWatch().timeLeft = 61;
        EXPECT_EQ(getKey(), 'c');
        EXPECT_EQ(m.bells(), 4);
        EXPECT_EQ(platform::rowText(m.screen(), 4), "* You have less then 1 minute left online!");
    });
}

TEST(TimeLimit, EndsWithTheTimeAndTheMessage) {
    struct Case {
        const char* name;
        int32_t limit;
        int busyMs;  // the program works this long before it asks for a key
        const char* field;
        const char* hms;
    };
    // The overdue time counts in whole seconds: 10 - 75 = -65 after 75500 ms, giving "-1:05" in
    // the field and "-00:01:05" in the message. At exactly zero the field has a minus sign and the
    // message has none.
    const Case cases[] = {
        {"on time", 5, 0, "-0:00 ", "00:00:00"},
        {"a pass that comes late", 10, 12000, "-0:02 ", "-00:00:02"},
        {"long overdue", 10, 75500, "-1:05 ", "-00:01:05"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HeadlessMachine m;
        // Declared outside the body because the channel's callback still writes to them while the
        // door is ending.
        std::string fieldAtEnd, colourAtEnd;
        int code = runDoorToEnd(m, [&] {
            initDoor(1, 2400, "Ann", "", c.limit, EmulationMode::Ansi, 25);
            m.delay(c.busyMs);
            callerWatch().minuteWarned = true;  // the last minute's warning is not what this shows
            // Drops what opening the door sent, so that the comparison at the end covers the
            // closing text alone.
            fakeChannel().sent.clear();
            // The status line is blank once the door has ended, so its last state is read at the
            // first send after this point. The check for an empty fieldAtEnd keeps later sends
            // from overwriting it.
            fakeChannel().onCall = [&](const std::string& call) {
                if (call != "send" || !fieldAtEnd.empty()) return;
                fieldAtEnd = timeField(m.screen());
                colourAtEnd = attributesOf(m.screen(), 25, 74, 74);
            };
            getKey();
        });
        EXPECT_EQ(code, 0);
        EXPECT_EQ(fieldAtEnd, c.field);
        EXPECT_EQ(colourAtEnd, "1C");
        EXPECT_EQ(platform::dumpText(m.screen()), dumpWith({{1, c.hms}, {3, "* Daily time limit has been exceeded!"}}));
        EXPECT_EQ(attributesOf(m.screen(), 3, 1, 1), "0C");
        // The sequence is bright red on black, the same colour as the local 0C, and the two line
        // ends account for the empty row 2.
        EXPECT_EQ(fakeChannel().sent, std::string("\x1b[1;31;40m") + c.hms +
                                          "\r\n\r\n* Daily time limit has been exceeded!\r\n");
        EXPECT_EQ(fakeChannel().calls.back(), "close");
    }
}

TEST(Clock, StoppedForAnHourChargesNothing) {
    HeadlessMachine m;
    m.pause(60 * Minute);
    m.type("x");
    runDoorProgram(m, [&] {
        openLocalDoor(600);
        // The hour is far beyond the 600 seconds allowed, so any charge for it would end the door
        // before 'x' arrives.
        callerWatch().clockRunning = false;
        EXPECT_EQ(getKey(), 'x') << "no inactivity timeout";
        EXPECT_EQ(callerWatch().timeLeft, 600);
        EXPECT_EQ(timeField(m.screen()), "10:00 ");
        EXPECT_EQ(m.bells(), 0);

        // Switched on again, only the time since counts.
        callerWatch().clockRunning = true;
        door().waitForKey = false;
        m.delay(5000);
        EXPECT_EQ(getKey(), 0);
        EXPECT_EQ(callerWatch().timeLeft, 595);
        EXPECT_EQ(callerWatch().idleSeconds, 5);
    });
}

TEST(Clock, ALeapDayGivesTheCallerNoExtraDay) {
    HeadlessMachine m;
    // Twenty seconds from here cross midnight into 1 March. The count must fall by exactly those
    // 20, from 600 to 580.
    m.setNow({2028, 2, 29, 23, 59, 50});
    m.pause(20000);
    m.type("x");
    runDoorProgram(m, [&] {
        openLocalDoor(600);
        EXPECT_EQ(getKey(), 'x');
        EXPECT_EQ(callerWatch().timeLeft, 580);
    });
}

TEST(Keys, BothKeyboardsTheirFiltersAndKeysWithoutACharacter) {
    struct Case {
        const char* name;
        std::function<void(HeadlessMachine&)> script;
        bool waitForKey;
        std::vector<uint8_t> want;
        uint64_t idleBefore;  // ms the program was busy before asking
    };
    // With waitForKey off a 0 has two meanings, no key or the first half of a key without a
    // character, so F1 takes two calls. With it on, the 0 is skipped.
    const Case cases[] = {
        {"F1 with waitForKey on gives its second code", [](HeadlessMachine& m) { m.pressScan(59); }, true, {59}, 0},
        {"F1 with waitForKey off gives 0, then 59", [](HeadlessMachine& m) { m.pressScan(59); }, false,
         {0, 59}, 0},
        {"no key with waitForKey off: 0 after one pass", [](HeadlessMachine&) {}, false, {0}, 3000},
        {"local filter", [](HeadlessMachine& m) { m.type("a"); }, true, {'A'}, 0},
        {"a remote key after two seconds", [](HeadlessMachine&) { fakeChannel().incoming.push_back({3000, 'r'}); },
         true, {'R' + 1}, 0},
        {"the local key first", [](HeadlessMachine& m) {
             m.type("l");
             fakeChannel().incoming.push_back({0, 'r'});
         }, true, {'L', 'R' + 1}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HeadlessMachine m;
        runDoorProgram(m, [&] {
            door().localKeyFilter = [](uint8_t k) { return uint8_t(k >= 'a' && k <= 'z' ? k - 32 : k); };
            // Differs from the local filter by one, so a key put through the wrong filter shows
            // up: 'r' becomes 'S' here, not 'R'.
            door().remoteKeyFilter = [](uint8_t k) { return uint8_t(k - 32 + 1); };
            initDoor(1, 2400, "Ann", "", 600, EmulationMode::Ansi, 25);
            c.script(m);
            door().waitForKey = c.waitForKey;
            m.delay(int(c.idleBefore));
            std::vector<uint8_t> got;
            // Asks exactly as often as keys are expected; with waitForKey on, a further call would
            // go on waiting.
            for (size_t i = 0; i < c.want.size(); ++i) got.push_back(getKey());
            EXPECT_EQ(got, c.want);
            if (c.idleBefore != 0) {
                EXPECT_EQ(callerWatch().timeLeft, 597) << "the timers advanced";
                EXPECT_EQ(callerWatch().idleSeconds, 3);
            }
        });
    }
}

TEST(Carrier, ACallerHangingUpWhileGetKeyWaitsEndsTheDoorLocally) {
    HeadlessMachine m;
    uint64_t endedAt = 0;
    int code = runDoorToEnd(m, [&] {
        door().onExit = [&] { endedAt = m.millis(); };
        initDoor(1, 2400, "Ann", "", 600, EmulationMode::Ansi, 25);
        // Opening the door has already used about a second, so the loss falls near 6000 ms on the
        // machine's clock.
        fakeChannel().carrierLostAtMs = int64_t(m.millis()) + 5000;
        setColor(0x9E);
        // The lost carrier message must reach the local screen even though the program had
        // switched local output off.
        door().localOutput = false;
        fakeChannel().sent.clear();
        getKey();
    });
    EXPECT_EQ(code, 0);
    EXPECT_GE(endedAt, 6000u);
    EXPECT_LT(endedAt, 6200u);
    EXPECT_FALSE(callerLink().online);
    EXPECT_EQ(platform::rowText(m.screen(), 2), "* Lost Carrier!");
    EXPECT_EQ(attributesOf(m.screen(), 2, 1, 1), "1C") << "light red on the old background, no blink";
    EXPECT_EQ(m.screen().cursorY(), 3);
    EXPECT_EQ(fakeChannel().sent, "") << "nothing for a caller who is gone";
    // The status query is the last call made: a line that is already lost is not closed, unlike
    // one whose time has run out.
    EXPECT_EQ(fakeChannel().calls.back(), "status");
    EXPECT_EQ(std::count(fakeChannel().calls.begin(), fakeChannel().calls.end(), "close"), 0);
}
